#pragma once
// The machine code of loaded libraries that a process runs once and then seldom: a library's code
// pages stay in the process's resident set once touched, though the system can read them again from
// the file whenever they are run next.

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace base {

// Lets go of the resident pages of the code (the segments that are executable and never written) of
// every loaded library whose file name contains one of `nameParts`: the pages leave the process's
// resident set and come back from the file, unchanged, when that code runs again. Data segments and
// everything the process wrote stay as they are. Returns the bytes of code given back to the system
// (whether or not they were resident); 0 where no loaded library matches or the system cannot.
// Safe while other threads run that code.
std::size_t ReleaseResidentCode(std::initializer_list<std::string_view> nameParts);

}  // namespace base
