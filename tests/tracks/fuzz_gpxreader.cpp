// libFuzzer entry point over the GPX reader and writer.

#include "FuzzTrackReader.h"
#include "GpxTrackReader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzTrackReader::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTrackReader::testOneInput<GpxTrackReader>(data, size);
}
