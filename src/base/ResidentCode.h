#pragma once
// The machine code of loaded libraries that a process runs once and then seldom: a library's code
// pages (and the read-only data its code and the loader read: tables, symbols) stay in the process's
// resident set once touched, though the system can read them again from the file whenever they are
// needed next.

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace base {

// Lets go of the resident pages of the code and read-only data (the segments never written) of every
// loaded library whose file name contains one of `nameParts`: the pages leave the process's resident
// set and come back from the file, unchanged, when they are read again. Writable segments (with the
// relocated data the loader made read-only after writing it) and everything the process wrote stay
// as they are. Returns the bytes given back to the system (whether or not they were resident); 0
// where no loaded library matches or the system cannot.
// Safe while other threads run that code.
std::size_t ReleaseResidentCode(std::initializer_list<std::string_view> nameParts);

}  // namespace base
