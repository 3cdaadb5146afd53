#pragma once
// The node factory the bridge builds the library's groups with.

#include "bridge/LibraryNode.h"

class AppNodeFactory : public ILibraryNodeFactory {
public:
    std::shared_ptr<ILibraryNode> makeNode(LibraryNodeClass nodeClass, GraphicItem* item) override;
    std::shared_ptr<ILibraryGroup> makeFolder(GraphicItem* folder, const LibraryNodeList& contents) override;
    std::shared_ptr<ILibraryGroup> makeGroup(GraphicItem* item, const QString& name,
                                             const LibraryNodeList& contents) override;
};

// Registers the library's factory with the bridge (once per process; later calls change nothing).
void InstallLibraryNodeFactory();
