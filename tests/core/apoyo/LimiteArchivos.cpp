#include "apoyo/LimiteArchivos.h"

#include <stdexcept>

namespace holdara::pruebas {

LimiteArchivos::LimiteArchivos(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &anterior_) != 0) throw std::runtime_error("getrlimit");
    senal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit nuevo = anterior_;
    nuevo.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &nuevo) != 0) throw std::runtime_error("setrlimit");
}

LimiteArchivos::~LimiteArchivos() {
    ::setrlimit(RLIMIT_FSIZE, &anterior_);
    std::signal(SIGXFSZ, senal_);
}

}  // namespace holdara::pruebas
