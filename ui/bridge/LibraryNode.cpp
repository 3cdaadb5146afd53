/*
 * Holds the registered node factory in an atomic pointer, readable from any thread.
 */
#include "bridge/LibraryNode.h"

#include <atomic>

namespace {

std::atomic<ILibraryNodeFactory*> gFactory{nullptr};

}  // namespace

void SetLibraryNodeFactory(ILibraryNodeFactory* factory) { gFactory.store(factory); }

ILibraryNodeFactory* LibraryNodeFactory() { return gFactory.load(); }
