#pragma once
// The property objects over an ASS document's records. Each keeps a handle on the document and the
// lock of the attribute the document came from, and takes that lock for every read and write, so
// no edit overlaps a frame build.

#include <memory>
#include <mutex>

#include "subtitle/AssDocument.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/ISubStyleProperty.h"

ISubDocumentProperty* CreateSubDocumentProperty(const morvanta::ass::AssDocument& document,
                                                std::shared_ptr<std::mutex> lock);
ISubDialogueProperty* CreateSubDialogueProperty(const morvanta::ass::AssDialogue& dialogue,
                                                const morvanta::ass::AssDocument& document,
                                                std::shared_ptr<std::mutex> lock);
// The dialogue a property object made here holds (a null handle for other objects).
morvanta::ass::AssDialogue DialogueOfProperty(ISubDialogueProperty* property);
// A copy of that dialogue taken under its lock (a null handle for other objects or an empty one).
morvanta::ass::AssDialogue DialogueCopyOfProperty(ISubDialogueProperty* property);
