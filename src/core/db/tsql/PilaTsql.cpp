#include "db/tsql/PilaTsql.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "db/tsql/ErrorTsql.h"

namespace holdara::tsql {

namespace {

// Room kept for the frames between two checks and for what runs after the
// refusal (unwinding, the error dialog).
constexpr uintptr_t kMargen = 256 * 1024;

// The lowest usable address of this thread's stack, 0 when unknown.
uintptr_t FondoDeLaPila() {
    uintptr_t fondo = 0;
    pthread_attr_t atributos;
    if (pthread_getattr_np(pthread_self(), &atributos) == 0) {
        void* base = nullptr;
        size_t tamano = 0;
        if (pthread_attr_getstack(&atributos, &base, &tamano) == 0 && tamano > 2 * kMargen)
            fondo = reinterpret_cast<uintptr_t>(base);
        pthread_attr_destroy(&atributos);
    }
    return fondo;
}

}  // namespace

void ComprobarPila() {
    thread_local const uintptr_t fondo = FondoDeLaPila();
    if (fondo == 0) return;
    // The real frame, also where a sanitizer keeps locals elsewhere.
    auto aqui = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (aqui < fondo + kMargen)
        throw ErrorTsql::DemasiadoAnidado();
}

}  // namespace holdara::tsql
