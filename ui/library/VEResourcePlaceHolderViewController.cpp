/*
 * Builds a centred column of a hint text and an import button, sized to its content; the owner
 * reaches the button through addResourceButton() to connect it.
 */
#include "library/VEResourcePlaceHolderViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "library/ResourceAddButton.h"
#include "util/Localize.h"

VEResourcePlaceHolderViewController::VEResourcePlaceHolderViewController(QWidget* parent)
    : QWidget(parent),
      message_(new QLabel(QStringLiteral("Import media files here to start your project"), this)),
      addResourceButton_(new ResourceAddButton(this)) {
    setObjectName(QStringLiteral("VEResourcePlaceHolderViewController"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    addResourceButton_->setObjectName(QStringLiteral("addResourceButton"));
    addResourceButton_->setTitle(LocalizedString(QStringLiteral("Import Media")));
    addResourceButton_->setFixedSize(160, 36);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addWidget(addResourceButton_, 0, Qt::AlignHCenter);
    // Runs once both children exist and before adjustSize(), so the widget is measured with the
    // text this call leaves in place.
    LocalizeTextFieldsInView(this, true);
    adjustSize();
}
