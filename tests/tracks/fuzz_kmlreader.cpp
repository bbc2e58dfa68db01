// libFuzzer entry point over the KML reader and writer.

#include "FuzzTrackReader.h"
#include "KMLTrackReader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzTrackReader::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTrackReader::testOneInput<KMLTrackReader>(data, size);
}
