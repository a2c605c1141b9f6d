/*
 * Defines the library's one module handle and its two unload counters, starting at null and zero.
 */
#include "Server/module_state.h"

namespace ZYP_image {

HMODULE moduleHandle = nullptr;
volatile LONG objectCount = 0;
volatile LONG lockCount = 0;

}  // namespace ZYP_image
