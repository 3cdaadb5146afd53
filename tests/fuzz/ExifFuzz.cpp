// Feeds arbitrary bytes to the EXIF reader as an "Exif" block and as a whole JPEG file: it must
// answer a result code without reading outside the data. Seeds: tests/fuzz/exif_corpus.
#include <cstddef>
#include <cstdint>

#include "app/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExifRecord record;
    record.ParseExifSegment(data, size);
    record.ParseJpeg(data, size);
    return 0;
}
