#pragma once
// Other programs started by this one, always directly: the program path and an
// argument vector handed to posix_spawn, never a shell, so that no text typed
// in a box can change what runs.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace holdara {

class ProcesoHijo {
public:
    // A command line split into its arguments, without a shell:
    // - blanks and tabs separate arguments; a run of them counts as one;
    // - a double quote opens or closes a quoted part of an argument, in which
    //   blanks are kept; the quotes themselves are dropped ("a b"c is a bc);
    // - inside a quoted part, two double quotes stand for one;
    // - a quote left open runs to the end of the line;
    // - "" on its own is an empty argument;
    // - backslashes are ordinary characters (paths written the Windows way).
    // No variables, wildcards, redirections or pipes: those characters are
    // passed on as they are.
    static std::vector<std::string> DividirLinea(std::string_view linea);

    // Starts `programa` with `argumentos` (it gets the program as its own
    // argument 0) and returns its process id. With buscarEnPath, a name
    // without "/" is looked up in PATH; otherwise the path is taken as given.
    // The child inherits the environment and the standard descriptors only,
    // with default signal handling. Throws ErrorEjecucion (53 not found, 70 not
    // allowed, 57 other) when the program cannot be started.
    static pid_t Iniciar(const std::string& programa, const std::vector<std::string>& argumentos,
                         bool buscarEnPath = false);

    // Lets the child run on its own: nobody waits for it, and its end is
    // collected in the background so that it leaves no zombie behind.
    static void NoEsperar(pid_t pid);

    // Waits for the child to end, calling alEsperar between polls (so that the
    // interface can process its pending events) and pausing briefly after
    // each. Returns the wait status, or -1 when the child cannot be waited for.
    static int Esperar(pid_t pid, const std::function<void()>& alEsperar);
};

}  // namespace holdara
