# Run after the Windows DLL is linked:
#   cmake -DDLL=<dll> -DNM=<nm> -DOBJDUMP=<objdump> -P check_dll_runtime.cmake
# A host may load and free the DLL any number of times, so nothing in it may
# take from the process what no unload gives back. The parts of the compiler's
# runtime that do (emulated TLS, guarded statics, the thread library) must not
# be linked in; when one is, the DLL is removed (so the next build checks again)
# and the build fails with what to use instead.
execute_process(COMMAND ${NM} ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE objdump_result)
if(NOT nm_result EQUAL 0 OR NOT objdump_result EQUAL 0)
  message(FATAL_ERROR "check_dll_runtime: cannot read ${DLL}")
endif()

set(problems "")
# Symbol names carry one more leading underscore on 32-bit x86.
macro(forbid pattern why)
  if(symbols MATCHES "[ \t][TtDdBbRr] _?(${pattern})\n")
    string(APPEND problems "\n- ${CMAKE_MATCH_1} is linked in: ${why}")
  endif()
endmacro()
forbid("__emutls_get_address"
  "thread_local or __thread in code of the DLL. Emulated TLS takes a TLS slot and per-thread blocks that no unload frees. Keep the state in the objects that use it, or pass it down the calls.")
forbid("__cxa_guard_acquire"
  "a function-local static with a dynamic initialiser. Its guard brings in the compiler's thread library. Use a namespace-scope constexpr or constant-initialised std::atomic instead (a value computed twice by racing threads must be the same), or compute it in the caller.")
# The runtime's few mutex and one-time calls go to the DLL's own definitions
# (__wrap_pthread_..., platform/windows/dll_runtime/runtime_locks.cpp); any
# pthread function linked in means the thread library came in.
forbid("pthread_[A-Za-z_]+"
  "the compiler's thread library (std::thread, std::condition_variable, std::shared_mutex, std::recursive_mutex, std::call_once, or a pthread call). Its thread records take a TLS slot and memory on every load that no unload gives back. Use the platform layer's thread primitives (on Windows CreateThread, slim reader/writer locks, condition variables and events).")
if(headers MATCHES "[ \t]TlsAlloc\n" AND NOT headers MATCHES "[ \t]TlsFree\n")
  string(APPEND problems "\n- the DLL imports TlsAlloc but not TlsFree: a TLS slot taken on every load and never given back. Free every slot the DLL takes when it is unloaded (DLL_PROCESS_DETACH with a null reserved pointer).")
endif()

if(problems)
  file(REMOVE ${DLL})
  message(FATAL_ERROR "${DLL} would leave something behind at every unload:${problems}")
endif()
