// Compiled into every test that runs under Xvfb, and into the program in
// sanitizer builds.
//
// Mesa's software OpenGL driver keeps some of its compiler's state to the end
// of the process, and the xcb platform unloads the driver when it closes its
// display. LeakSanitizer then meets blocks of a library that is gone, which
// no suppression can name. Pinning the driver's libraries while the
// application still exists keeps their names for the leak report.

#include <QCoreApplication>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

int pinGraphicsLibrary(struct dl_phdr_info *info, size_t, void *)
{
    const char *name = info->dlpi_name;
    if (name && (std::strstr(name, "libLLVM") || std::strstr(name, "_dri.so")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void pinGraphicsDriver()
{
    dl_iterate_phdr(pinGraphicsLibrary, nullptr);
}

void registerPin()
{
    // Post routines run when the application object goes, before the
    // platform closes its display and unloads the driver.
    qAddPostRoutine(pinGraphicsDriver);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerPin)
