/*
 * Holds the one registry, built empty at the first call.
 */
#include "shell/ShellWindowRegistry.h"

ShellWindowRegistry& CurrentShellWindowRegistry() {
    static ShellWindowRegistry registry;
    return registry;
}
