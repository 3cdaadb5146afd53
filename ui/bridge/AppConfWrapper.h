#pragma once
// Typed access to the application settings store ("config.json"): converts between Qt values and
// the store's entries, seeds the defaults on the first start and repairs the three working folders
// at every start. GUI thread only; the store is owned by the application and saved by it.

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

class CConfigurations;

class AppConfWrapper {
public:
    // How getConfigureValue reads an entry.
    enum ValueType : int { kNumber = 0, kBool = 1, kString = 2, kStringArray = 3 };

    // `config` is not owned. `baseFolder` is the user's working folder B under which "Projects",
    // "Snapshots" and "Outputs" live. Seeds the defaults when "config_inited" is 0, then checks the
    // working folders.
    AppConfWrapper(CConfigurations* config, QString baseFolder);

    // A number (any numeric QVariant, bools too) is stored as a double, a string as a string, a
    // string list as a string array; anything else is ignored.
    void setConfigureValue(const QVariant& value, const QString& key);
    // kNumber: double (0 when missing); kBool: true above 0.01; kString: QString (empty when
    // missing); kStringArray: QStringList without empty texts, null QVariant when the entry is no
    // array; any other type: null QVariant.
    QVariant getConfigureValue(const QString& key, int type) const;

    // "BackgroundColor" as a packed 0xRRGGBB00 value.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    // The stored canvas when both sides exceed 100, else 1920 x 1080.
    QSize canvasSize() const;
    static QList<QSize> canvasSizeList();
    // "VideoEditorSyncSource": 0 or 1 as stored, anything else 2.
    int playerSyncType() const;

    CConfigurations* config() const { return config_; }
    const QString& baseFolder() const { return baseFolder_; }

    // Writes the default table and creates the three working folders (mode 0755) when missing.
    void initialPreferences();
    // Points a working-folder entry whose folder is gone back at its place under the base folder;
    // creates nothing.
    void checkOuputDir();

    // Packs and unpacks the 0xRRGGBB00 colour form.
    static uint32_t packColor(int red, int green, int blue);
    static QColor unpackColor(uint32_t packed);

private:
    CConfigurations* config_;  // not owned
    QString baseFolder_;
};
