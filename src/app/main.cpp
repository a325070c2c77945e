#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "comparar/ComandoComparar.h"
#include "lookup/ComandoConsulta.h"
#include "mapa/ComandoMapaGrupo.h"
#include "progress/Lbf_CtrlDisplay.h"
#include "settings/FrmHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/AyudaPrograma.h"
#include "startup/ComandoSql.h"
#include "startup/ComandosAdministracion.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazConsola.h"
#include "ui/InterfazQt.h"
#include "ui/Pantalla.h"
#include "ui/Pantallas.h"
#include "ui/PreparacionQt.h"
#include "util/InfoSistema.h"

namespace {

// A window that cannot be opened ends the process with one line, never an abort.
[[noreturn]] void SinPantalla(const std::string& motivo) {
    std::cerr << "holdara: " << motivo << std::endl;
    std::_Exit(1);
}

// While the platform starts, its warnings are held back (a failure is said in
// one line) and its fatal error ends the process instead of aborting it.
QtMessageHandler gManejadorAnterior = nullptr;
QStringList gAvisosPlataforma;

void AlAbrirPantalla(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtFatalMsg) {
        // The platform's own first warning names the cause better than Qt's
        // closing words ("no Qt platform plugin could be initialized").
        const QString causa = gAvisosPlataforma.isEmpty() ? texto : gAvisosPlataforma.front();
        SinPantalla("no se pudo abrir la pantalla: " + causa.section('\n', 0, 0).trimmed().toStdString());
    }
    if (contexto.category && QByteArray(contexto.category).startsWith("qt.qpa")) {
        gAvisosPlataforma << texto;
        return;
    }
    if (gManejadorAnterior) gManejadorAnterior(tipo, contexto, texto);
}

// The application object; nullptr when there is no display and `obligatoria`
// is off (with it on, the process ends saying why).
std::unique_ptr<QApplication> AbrirPantalla(int& argc, char** argv, bool obligatoria) {
    if (std::string falta = holdara::Pantalla::Falta(); !falta.empty()) {
        if (obligatoria) SinPantalla(falta);
        return nullptr;
    }
    gManejadorAnterior = qInstallMessageHandler(AlAbrirPantalla);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(gManejadorAnterior);
    for (const QString& aviso : gAvisosPlataforma) std::cerr << aviso.toStdString() << '\n';
    gAvisosPlataforma.clear();
    QFileInfo exe(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(exe.completeBaseName());
    holdara::PrepararAplicacionQt(*app);
    return app;
}

// The running executable's name without extension, before any window exists.
std::string NombreEjecutable(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = argv0 ? argv0 : "holdara";
    return exe.stem().string();
}

// A command's data that did not reach standard output (disk full, closed
// pipe) is said on standard error and fails the command, whatever it had
// answered.
int SalidaEntera(int codigo) {
    const bool yaFallo = std::cout.fail();
    errno = 0;
    std::cout.flush();
    if (!std::cout.fail()) return codigo;
    const int e = yaFallo ? 0 : errno;
    std::cerr << "holdara: no se pudo escribir la salida estándar" << (e != 0 ? std::string(": ") + std::strerror(e) : "")
              << std::endl;
    return 1;
}

// holdara --consulta ...: one lookup on the session's company, the accepted
// values on standard output.
int EjecutarConsulta(int& argc, char** argv, const std::vector<std::string>& argumentos) {
    if (argumentos.size() == 2 && (argumentos[1] == "--help" || argumentos[1] == "-h")) {
        std::cout << holdara::ComandoConsulta::Ayuda();
        return 0;
    }
    std::string error;
    auto opciones = holdara::ComandoConsulta::Leer(argumentos, error);
    if (!opciones) {
        std::cerr << error << '\n' << holdara::ComandoConsulta::Uso();
        return holdara::ComandoConsulta::MalUso;
    }
    auto qapp = AbrirPantalla(argc, argv, true);
    QFileInfo exe(QCoreApplication::applicationFilePath());
    holdara::InterfazQt qt;
    holdara::InterfazSelector ui(qt);
    // The session comes from --parametros, never from these arguments.
    holdara::Aplicacion app(ui, exe.absolutePath().toStdString(), exe.completeBaseName().toStdString(), "");
    app.FijarTerminacion([](int) {
        std::cerr << "No se abrió ninguna conexión con la base de datos\n";
        std::exit(holdara::ComandoConsulta::Cancelada);
    });
    holdara::ModGlobal global(app);
    return holdara::ComandoConsulta::Ejecutar(global, *opciones, std::cout, std::cerr, holdara::FabricaAvisoQt());
}

// A console command's session: messages on standard error, a window only
// if the session has to be asked for. The session comes from --parametros,
// never from the command's arguments.
struct SesionConsola {
    SesionConsola(int& argc, char** argv)
        : nombre(NombreEjecutable(argc > 0 ? argv[0] : nullptr)),
          ui(
              std::cerr,
              [this, &argc, argv]() -> holdara::InterfazUsuario* {
                  qapp = AbrirPantalla(argc, argv, false);
                  if (!qapp) return nullptr;
                  qt = std::make_unique<holdara::InterfazQt>();
                  return qt.get();
              },
              nombre),
          app(ui, holdara::InfoSistema::CarpetaEjecutable(), nombre, ""),
          global(app) {}

    std::unique_ptr<QApplication> qapp;
    std::unique_ptr<holdara::InterfazQt> qt;
    const std::string nombre;
    holdara::InterfazConsola ui;
    holdara::Aplicacion app;
    holdara::ModGlobal global;
};

// holdara --sql ...: batches from standard input, result sets on standard
// output. A window is opened only if the session has to be asked for.
int EjecutarSql(int& argc, char** argv, const std::vector<std::string>& argumentos) {
    std::string error;
    auto opciones = holdara::ComandoSql::Leer(argumentos, error);
    if (!opciones) {
        std::cerr << error << '\n' << holdara::ComandoSql::Uso();
        return holdara::ComandoSql::MalUso;
    }
    if (opciones->Ayuda) {
        std::cout << holdara::ComandoSql::Uso();
        return 0;
    }
    SesionConsola sesion(argc, argv);
    return holdara::ComandoSql::Ejecutar(sesion.global, *opciones, std::cin, std::cout, std::cerr);
}

// holdara --comparar ...: the session's company against its target. A window
// is opened only if the session has to be asked for; a bar on standard error
// only when that is a terminal.
int EjecutarComparar(int& argc, char** argv, const std::vector<std::string>& argumentos) {
    std::string error;
    auto opciones = holdara::ComandoComparar::Leer(argumentos, error);
    if (!opciones) {
        std::cerr << error << '\n' << holdara::ComandoComparar::Uso();
        return holdara::ComandoComparar::MalUso;
    }
    if (opciones->Ayuda) {
        std::cout << holdara::ComandoComparar::Uso();
        return 0;
    }
    SesionConsola sesion(argc, argv);
    std::function<bool(const holdara::AvanceComparacion&)> barra;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal)
        barra = [](const holdara::AvanceComparacion& a) {
            const int ancho = 30;
            const double parte = a.TotalFilas > 0 ? std::min(1.0, double(a.Filas) / double(a.TotalFilas)) : 1.0;
            const int llenos = static_cast<int>(parte * ancho);
            std::cerr << "\r" << (a.IndiceTabla + 1) << "/" << a.TotalTablas << " " << a.Tabla << " ["
                      << std::string(llenos, '#') << std::string(ancho - llenos, ' ') << "] " << a.Filas << "\x1b[K"
                      << std::flush;
            return true;
        };
    const int r = holdara::ComandoComparar::Ejecutar(sesion.global, *opciones, std::cout, std::cerr, barra);
    if (terminal) std::cerr << "\r\x1b[K" << std::flush;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    const bool orden = holdara::AyudaPrograma::EsAyuda(argumentos) || holdara::AyudaPrograma::EsVersion(argumentos) ||
                       holdara::ComandosAdministracion::EsComando(argumentos) ||
                       holdara::ComandoMapaGrupo::EsComando(argumentos) || holdara::ComandoSql::EsComando(argumentos) ||
                       holdara::ComandoConsulta::EsComando(argumentos) || holdara::ComandoComparar::EsComando(argumentos);
    // A command writing into a closed pipe gets an error it can report instead
    // of being ended by the signal; programs it starts get the default back.
    if (orden) std::signal(SIGPIPE, SIG_IGN);
    if (holdara::AyudaPrograma::EsAyuda(argumentos)) {
        std::cout << holdara::AyudaPrograma::Uso();
        return SalidaEntera(0);
    }
    if (holdara::AyudaPrograma::EsVersion(argumentos)) {
        std::cout << holdara::AyudaPrograma::Version() << '\n';
        return SalidaEntera(0);
    }
    // Administration commands run without windows.
    if (holdara::ComandosAdministracion::EsComando(argumentos))
        return SalidaEntera(holdara::ComandosAdministracion::Ejecutar(
            argumentos, holdara::InfoSistema::CarpetaEjecutable(), std::cin, std::cout, std::cerr));
    if (holdara::ComandoMapaGrupo::EsComando(argumentos))
        return SalidaEntera(holdara::ComandoMapaGrupo::Correr(argumentos, holdara::InfoSistema::CarpetaEjecutable(),
                                                              std::cout, std::cerr));
    if (holdara::ComandoSql::EsComando(argumentos)) return SalidaEntera(EjecutarSql(argc, argv, argumentos));
    if (holdara::ComandoConsulta::EsComando(argumentos)) return SalidaEntera(EjecutarConsulta(argc, argv, argumentos));
    if (holdara::ComandoComparar::EsComando(argumentos)) return SalidaEntera(EjecutarComparar(argc, argv, argumentos));
    // A mistyped command must not open the access dialog as if it were a session.
    if (auto opcion = holdara::AyudaPrograma::OpcionDesconocida(argumentos)) {
        std::cerr << "holdara: opción desconocida: " << *opcion << '\n' << holdara::AyudaPrograma::Uso();
        return 2;
    }

    auto qapp = AbrirPantalla(argc, argv, true);
    QFileInfo exe(QCoreApplication::applicationFilePath());

    // The suite hands the session over as the arguments joined by single blanks.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    holdara::InterfazQt ui;
    holdara::Aplicacion app(ui, exe.absolutePath().toStdString(), exe.completeBaseName().toStdString(),
                            args.join(' ').toStdString());
    app.FijarTerminacion([](int codigo) { std::exit(codigo); });
    holdara::ModGlobal global(app);

    holdara::FrmHoldara frm(global);
    ui.FijarPadre(&frm);
    frm.Form_Load();
    holdara::AjustarAPantalla(&frm);
    frm.show();
    return qapp->exec();
}
