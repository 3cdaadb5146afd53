#pragma once
// Process-wide registry of creator functions, keyed by the kind names stored in project files.
// Registration happens once at start-up, before any reading; afterwards the maps are only read.

#include <map>
#include <string>

class GraphicItem;
class TMBookmark;

class GraphicItemHelper {
public:
    // owner: what the new item is made for (the resource of a new clip; null for tracks).
    using ItemCreator = GraphicItem* (*)(GraphicItem* owner);
    using BookmarkCreator = TMBookmark* (*)();

    static GraphicItemHelper& Instance();

    // The first registration of a name wins; later ones are ignored.
    void RegisterCreator(const std::string& name, ItemCreator creator);
    GraphicItem* Create(const std::string& name, GraphicItem* owner) const;
    bool HasCreator(const std::string& name) const;

    void RegisterBookmarkCreator(const std::string& name, BookmarkCreator creator);
    TMBookmark* CreateBookmark(const std::string& name) const;
    bool HasBookmarkCreator(const std::string& name) const;

    GraphicItemHelper(const GraphicItemHelper&) = delete;
    GraphicItemHelper& operator=(const GraphicItemHelper&) = delete;

private:
    GraphicItemHelper() = default;

    std::map<std::string, ItemCreator> itemCreators_;
    std::map<std::string, BookmarkCreator> bookmarkCreators_;
};
