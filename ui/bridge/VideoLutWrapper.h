#pragma once
// One LUT of the program's LUT catalogue as the colour editor lists it. `lutID` is the catalogue
// key; `title` the localised name without its group prefix (up to and including the first "-").

#include <QString>
#include <QStringList>

struct LutDescriptor;

struct VideoLutWrapper {
    bool favorite = false;
    bool canBeDelete = false;
    bool newitem = false;  // the colour editor marks the LUTs it shows as new
    QString lutID;
    QString title;
    QString thumbnail;  // null without a picture
    QStringList categories;

    void setFavorite(bool value) { favorite = value; }
    void setfav(bool value) { setFavorite(value); }

    // The word for no LUT.
    static QString noneName() { return QStringLiteral("None"); }
    // The entry for no LUT: "None", a favourite that cannot be deleted.
    static VideoLutWrapper NoneObject();
    // From an engine descriptor (whose name is not empty).
    static VideoLutWrapper fromDescriptor(const LutDescriptor& descriptor);
    // A localised name without everything up to and including its first "-"; the whole name
    // without one.
    static QString titleOf(const QString& localizedName);
};
