#pragma once
// The LUT filter: applies a colour look-up table from the LUT catalogue, chosen by name, at a
// strength between the ungraded picture (0) and the fully graded one (1). The LUTs, their programs
// and 3D textures belong to the LUT manager; the filter holds the clip's choice, persists it and is
// the colour editor's door to the catalogue (favourites, groups, thumbnails, import, deletion).
//
// JSON: the envelope, "LutName" (string, required) and "strength" (number, optional, default 1).

#include <string>
#include <vector>

#include "vfilter/CVideoProperty.h"

class LutMgr;

// One LUT as the user interface shows it.
struct LutDescriptor {
    std::string name;
    std::string localizedName;  // in the interface language, else the name
    bool favorite = false;
    bool canBeDelete = false;
    std::string thumbnail;  // an existing image file, or ""
    std::vector<std::string> categories;
};

class CVideoLUT : public CVideoProperty {
public:
    // `manager` null: the process-wide LUT manager.
    explicit CVideoLUT(LutMgr* manager = nullptr);

    const char* getName() const override { return "VideoLUT"; }
    // The LUT manager owns the programs: nothing to compile.
    void createProgram() override {}
    // The selected LUT's program once it is built, else 0.
    GLuint getProgram() const override;
    // With bit 1 of the mask and a selected LUT: the LUT pass (into the scratch texture first when
    // the strength is below 1, then mixed with the source into the destination).
    bool render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao, VideoTexture* destination,
                VideoTexture* source, VideoTexture* background, VideoTexture* scratch, FrameNode* node,
                int canvasWidth, int canvasHeight, int& width, int& height) override;
    // The table maps each pixel's own colour (alpha handed on), and a strength below 1 mixes that with
    // the same pixel of the source.
    bool changesColourPointwise() const override { return true; }
    // The selected LUT's program on the processor once it is built, when its table has a processor
    // form (LutPixels); the strength's mix as the mix pass makes it.
    // Its identity: the processor form's table (the one object the change holds: a table is never
    // changed once made) and the strength.
    std::function<void(uint8_t* pixels, int count)> processorChange(std::string* identity = nullptr) const override;
    void reset() override;
    rapidjson::Value writeJson(rapidjson::Document::AllocatorType& allocator) const override;
    // -1 for a value that is not an object or a mistyped member (nothing changes then). A LUT name
    // the catalogue does not know is dropped.
    int readJson(const rapidjson::Value& value) override;
    CVideoLUT(const CVideoLUT& other) = default;
    CVideoLUT& operator=(const CVideoLUT& other) = default;

    // Selects the LUT (an unknown name selects none) and asks the manager to build it.
    void setLut(const std::string& name, bool* isEmpty);
    const std::string& getLutName() const { return lutName_; }
    LutDescriptor getLut(const std::string& name, bool* isEmpty) const;
    std::vector<LutDescriptor> getAllLuts() const;
    void setFavorite(const std::string& name, bool favorite);
    bool isFavorite(const std::string& name) const;
    void addCategory(const std::string& name, const std::string& category);
    void removeCategory(const std::string& name, const std::string& category);
    LutDescriptor setThumbnail(const std::string& name, const std::string& imagePath);
    // Imports one file with the compile context current and selects it; the new name or "".
    std::string importLut(const std::string& filePath, const std::string& category);
    void importLuts(const std::vector<std::string>& filePaths, const std::string& category);
    void deleteLut(const std::string& name, const std::string& category);
    void deleteLuts(const std::vector<std::string>& names, const std::string& category);
    void saveCatalogue();

    // Clamped to 0..1; is-default within 1e-6 of 1.
    void setStrength(float strength, bool* isDefault);
    float getStrength(bool* isDefault) const;
    void resetStrength();

private:
    LutMgr& manager() const;
    LutDescriptor describe(const std::string& name) const;

    LutMgr* manager_ = nullptr;
    std::string lutName_;
    float strength_ = 1.0f;
};
