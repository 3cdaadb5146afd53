/*
 * Answers the bridge's requests by handing them to the leaf, folder and group makers, once the
 * installer has registered its one factory object.
 */
#include "library/AppNodeFactory.h"

#include "library/AppNodes.h"
#include "resource/ResourceList.h"

std::shared_ptr<ILibraryNode> AppNodeFactory::makeNode(LibraryNodeClass nodeClass, GraphicItem* item) {
    std::shared_ptr<AppMediaBase> leaf = MakeLibraryLeaf(nodeClass, item);
    return leaf ? leaf->asLibraryNode() : nullptr;
}

std::shared_ptr<ILibraryGroup> AppNodeFactory::makeFolder(GraphicItem* folder, const LibraryNodeList& contents) {
    // A null folder, or one that is no ResourceList, casts to null, and make then answers null.
    return AppMediaFolder::make(dynamic_cast<ResourceList*>(folder), contents);
}

std::shared_ptr<ILibraryGroup> AppNodeFactory::makeGroup(GraphicItem* item, const QString& name,
                                                         const LibraryNodeList& contents) {
    return std::make_shared<AppMediaGroup>(item, name, contents);
}

void InstallLibraryNodeFactory() {
    // Static, so the address given to the bridge outlives this call.
    static AppNodeFactory factory;
    SetLibraryNodeFactory(&factory);
}
