#include "apoyo/GrupoDemoPrueba.h"

#include <sqlite3.h>

#include <stdexcept>

#include "access/CreadorEmpresa.h"
#include "apoyo/ServidorPostgres.h"
#include "db/odbc/MotorOdbc.h"
#include "db/sqlite/MotorSqlite.h"
#include "settings/ModeloHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazGuionada.h"
#include "util/Utilidades.h"

namespace holdara::pruebas {

namespace {

// A connection of SQLite alone, with the collation the company schema names.
class BaseDirecta {
public:
    explicit BaseDirecta(const std::string& archivo) {
        if (sqlite3_open_v2(archivo.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw std::runtime_error("no se pudo abrir " + archivo);
        }
        MotorSqlite::RegistrarColacion(db_);
        sqlite3_busy_timeout(db_, 60000);
    }
    ~BaseDirecta() { sqlite3_close(db_); }
    std::vector<std::string> Columna(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        std::vector<std::string> r;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.emplace_back(t ? t : "<null>");
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        return r;
    }
    void Ejecutar(const std::string& sql) {
        char* error = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        std::string mensaje = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK) throw std::runtime_error(mensaje);
    }

private:
    sqlite3* db_ = nullptr;
};

// A connection to the server's copy, in the server's own SQL.
class BaseServidor {
public:
    explicit BaseServidor(const std::string& cadena) {
        DescripcionConexion d;
        d.Tipo = DescripcionConexion::TipoMotor::Odbc;
        d.DialectoEsperado = Dialecto::Postgres;
        d.CadenaOdbc = pruebas::CadenaOdbcDe(cadena);
        motor_.Abrir(d);
    }
    ~BaseServidor() { motor_.Cerrar(); }
    std::vector<std::string> Columna(const std::string& sql) {
        ResultadoEjecucion r = motor_.Ejecutar(sql);
        std::vector<std::string> v;
        if (r.Filas)
            for (size_t i = 0; i < r.Filas->NumFilas(); ++i)
                v.push_back(r.Filas->EsNuloEn(i, 0) ? "<null>" : Utilidades::NuloATexto(r.Filas->En(i, 0)));
        return v;
    }
    void Ejecutar(const std::string& sql) { motor_.Ejecutar(sql); }

private:
    MotorOdbc motor_;
};

}  // namespace

GrupoDemoPrueba::GrupoDemoPrueba() {
    InterfazGuionada ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    CreadorEmpresa(global).CrearGrupoDemo();
}

std::string GrupoDemoPrueba::Cadena(const FormaDeConexion& forma) const {
    std::string cadena = forma.Cadena(carpeta.Ruta("datos"), "DEMO_NORTE");
    if (!forma.Sqlite) servidor_ = cadena;
    return cadena;
}

std::string GrupoDemoPrueba::Claves(const std::string& base) const {
    // The server's columns compare under the suite's collation, which LIKE refuses.
    const bool enServidor = !servidor_.empty() && base == "DEMO_NORTE";
    const std::string clave = enServidor ? "(Clave COLLATE \"C\")" : "Clave";
    std::string r;
    for (const auto& linea : Columna("SELECT Clave || '=' || COALESCE(Valor, '<null>') || '|' || COALESCE(ValorAux, '<null>') "
                                     "FROM TA_CONFIGURACION WHERE " + clave + " LIKE 'GRP\\_%' ESCAPE '\\' ORDER BY " + clave,
                                     base))
        r += linea + "\n";
    return r;
}

std::vector<std::string> GrupoDemoPrueba::Columna(const std::string& sql, const std::string& base) const {
    if (!servidor_.empty() && base == "DEMO_NORTE") return BaseServidor(servidor_).Columna(sql);
    return BaseDirecta(Archivo(base)).Columna(sql);
}

void GrupoDemoPrueba::Elegir(ModeloHoldara& m, char eleccion) {
    m.chkDeshabilitar = eleccion == 'B';
    m.cboEmpresasIndice = -1;
    for (size_t i = 0; i < m.cboEmpresas.size(); ++i)
        if (m.cboEmpresas[i].Nombre == "DEMO_CENTRO / (LOCAL)") m.cboEmpresasIndice = static_cast<int>(i);
    m.ChkInsert = eleccion == 'A';
    m.chkUpdate = eleccion == 'B';
    m.chkDelete = eleccion == 'A';
    m.ChkTablas = {};
    for (auto& f : m.lstTablas) f.Seleccionada = false;
    for (int i = 0; i < 6; ++i)
        if (eleccion == 'A' ? i == 1 : (i == 0 || i == 5)) m.FijarChkTablas(i, 1);
    for (auto& f : m.lstTablas)
        if (eleccion == 'A' && f.Nombre == "TA_BANCOS") f.Seleccionada = true;
}

void GrupoDemoPrueba::Ejecutar(const std::string& sql, const std::string& base) const {
    if (!servidor_.empty() && base == "DEMO_NORTE") return BaseServidor(servidor_).Ejecutar(sql);
    BaseDirecta(Archivo(base)).Ejecutar(sql);
}

void GrupoDemoPrueba::Referencias(const FormaDeConexion& forma, std::string& estadoA, std::string& estadoB) const {
    ProgramaEnGrupo p(*this, forma);
    if (!p.Aplicar('A')) throw std::runtime_error("choice A not applied");
    estadoA = Claves();
    if (!p.Aplicar('B')) throw std::runtime_error("choice B not applied");
    estadoB = Claves();
}

ProgramaEnGrupo::ProgramaEnGrupo(const GrupoDemoPrueba& grupo, const FormaDeConexion& forma)
    : app(ui, grupo.Carpeta(), "holdara", LineaDemoNorte), global(app), modelo(global) {
    std::string cadena = grupo.Cadena(forma);
    InicioSistema(global).Ejecutar(false, "", cadena, 3);
    modelo.Form_Load();
}

bool ProgramaEnGrupo::Aplicar(char eleccion) {
    GrupoDemoPrueba::Elegir(modelo, eleccion);
    return modelo.cmdAplicar_Click();
}

int ProgramaEnGrupo::Mostrados(const std::string& texto) const {
    int n = 0;
    for (const auto& m : ui.Mensajes()) n += m.Texto.find(texto) != std::string::npos;
    return n;
}

}  // namespace holdara::pruebas
