// The process-wide values; whoever starts the program sets the first two.
#include "install/layout.h"

char g_workDir[kMaxPath] = {};
platform::WindowHandle g_ownerWnd = nullptr;
std::int32_t g_edition = kEditionUnknown;
