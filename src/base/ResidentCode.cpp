#include "base/ResidentCode.h"

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace base {

#if defined(__linux__)
namespace {

struct ResidentCodeRequest {
    std::initializer_list<std::string_view> nameParts;
    std::size_t released = 0;
};

bool NamesAnyResidentCodePart(const char* fileName, std::initializer_list<std::string_view> parts) {
    if (fileName == nullptr || *fileName == '\0') {
        return false;
    }
    const std::string_view name(fileName);
    for (const std::string_view part : parts) {
        if (!part.empty() && name.find(part) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Whether the loader wrote into the object's code when it loaded it (text relocations): its code
// pages are then the process's own copies, not the file's.
bool HasLoaderWrittenCode(const dl_phdr_info* info) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC) {
            continue;
        }
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

int ReleaseResidentCodeOfObject(dl_phdr_info* info, size_t /*size*/, void* data) {
    auto* request = static_cast<ResidentCodeRequest*>(data);
    if (!NamesAnyResidentCodePart(info->dlpi_name, request->nameParts) || HasLoaderWrittenCode(info)) {
        return 0;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        // Segments never written only (code, and read-only data such as tables and the symbols the
        // loader looked up): a writable segment may hold pages the process changed (relocations,
        // data, its relocated read-only part), which advising them away would turn back into the
        // file's bytes.
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) {
            continue;
        }
        // Whole pages inside the segment: a partial page at either end may be shared with a
        // neighbouring segment's data.
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = (begin + header.p_memsz) / page * page;
        if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
            request->released += last - first;
        }
    }
    return 0;
}

}  // namespace
#endif

std::size_t ReleaseResidentCode(std::initializer_list<std::string_view> nameParts) {
#if defined(__linux__)
    ResidentCodeRequest request{nameParts};
    dl_iterate_phdr(&ReleaseResidentCodeOfObject, &request);
    return request.released;
#else
    (void)nameParts;
    return 0;
#endif
}

}  // namespace base
