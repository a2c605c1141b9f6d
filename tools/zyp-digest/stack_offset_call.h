// Calling into the library the way a 32-bit Windows host may: that platform
// keeps the stack only 4-byte aligned at a call, where this compiler's own code
// keeps it on a 16-byte boundary.
#pragma once

#include <cstdint>

namespace ZYP_image::digest {

// The stack pointer where it is read, in the function that reads it.
[[gnu::always_inline]] inline std::uintptr_t StackPointer()
{
    std::uintptr_t sp = 0;
#if defined(__i386__)
    asm volatile("movl %%esp, %0" : "=r"(sp));
#else
    asm volatile("movq %%rsp, %0" : "=r"(sp));
#endif
    return sp;
}

#if defined(__i386__)
// Calls fn(context) with the stack pointer offset bytes (0, 4, 8 or 12) below a
// 16-byte boundary at the call instruction.
[[gnu::naked]] inline void CallWithStackOffset(void (*)(void*), void*, unsigned)
{
    asm("pushl %ebp\n\t"
        "movl %esp, %ebp\n\t"
        "movl 8(%ebp), %eax\n\t"   // fn
        "movl 12(%ebp), %ecx\n\t"  // context
        "movl 16(%ebp), %edx\n\t"  // offset
        "andl $-16, %esp\n\t"
        "subl $12, %esp\n\t"
        "subl %edx, %esp\n\t"
        "pushl %ecx\n\t"
        "call *%eax\n\t"
        "movl %ebp, %esp\n\t"
        "popl %ebp\n\t"
        "ret");
}

inline constexpr unsigned kStackOffsets[] = {0, 4, 8, 12};
#else
// The x86-64 calling conventions keep the stack 16-byte aligned at every call.
inline void CallWithStackOffset(void (*fn)(void*), void* context, unsigned) { fn(context); }

inline constexpr unsigned kStackOffsets[] = {0};
#endif

}  // namespace ZYP_image::digest
