#pragma once
// The common base of the application's own views. Text localisation descends into widgets of
// this class, so every own view derives from it.

#include <QWidget>

class MorvantaView : public QWidget {
    Q_OBJECT
public:
    explicit MorvantaView(QWidget* parent = nullptr);
};
