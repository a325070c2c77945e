#pragma once
// A full disk for the files this process writes: while the object lives, no
// file can grow past the given size, so a write that would is cut short and
// the next one fails (EFBIG), root included. The signal the kernel sends for
// it is ignored meanwhile; both are restored at the end.

#include <sys/resource.h>

#include <csignal>

namespace holdara::pruebas {

class LimiteArchivos {
public:
    explicit LimiteArchivos(rlim_t bytes);
    ~LimiteArchivos();
    LimiteArchivos(const LimiteArchivos&) = delete;
    LimiteArchivos& operator=(const LimiteArchivos&) = delete;

private:
    rlimit anterior_{};
    void (*senal_)(int) = SIG_DFL;
};

}  // namespace holdara::pruebas
