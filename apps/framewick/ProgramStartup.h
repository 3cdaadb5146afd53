#pragma once
// The window program's start-up, shared by main() and the end-to-end tests that start the program in
// their own process: the application's names, style and palette; the language, the translation
// callbacks, the GUI-thread dispatcher and the factories the bridge makes its nodes with; and the
// application delegate's options over the real engine wrapper.

#include <QStringList>

#include "shell/AppDelegate.h"

class AlertService;

// Names the application and gives it the Fusion style and the dark palette (after QApplication).
void PrepareProgramApplication();

// Settles the interface language and installs the translation callbacks, the GUI-thread
// dispatcher and the library node, timeline object and bookmark factories (before the engine
// wrapper is made). RemoveProgramServices undoes what must not outlive the delegate.
void InstallProgramServices();
void RemoveProgramServices();

// The delegate's options as the program runs it: the real engine wrapper named "Framewick" with the
// video-effect family (the effect libraries, which also bring the transitions), asking its
// questions through `alerts` (not owned), over the install tree of `installPrefix` (empty: the
// program's own). The effect manager is the process's: one start per process gets the catalogue.
AppDelegate::Options ProgramDelegateOptions(AlertService* alerts, bool exitAfterShow, QStringList relaunchOptions,
                                            const QString& installPrefix = QString());
