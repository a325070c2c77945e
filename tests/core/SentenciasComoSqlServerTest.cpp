// The table of statements (apoyo/TablaSentencias) run with one body on every
// backend: the native engine, the SQLite ODBC driver, the test run's
// PostgreSQL server, and SQL Server when HOLDARA_PRUEBA_SQLSERVER holds an
// ODBC connection string. Each backend answers as SQL Server does, or, where a
// row names a construct, the embedded engine refuses it visibly; PostgreSQL
// refuses exactly the rows of RechazadasEnPostgres (apoyo/TablaSentencias),
// each naming its construct, and answers every other row as SQL Server does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/TablaSentencias.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"

using namespace holdara;
using holdara::pruebas::CasoSentencia;
using holdara::pruebas::FormaDeConexion;

namespace {

struct Backend {
    FormaDeConexion Forma;
    bool Incrustado = true;  // the embedded engine: refuses what it cannot run, reads #m/d/yyyy#
    // The rows it refuses (102, naming a construct) besides those the
    // embedded engine refuses: row name -> what the refusal names.
    const std::map<std::string, std::string>* Rechazadas = nullptr;
};

std::ostream& operator<<(std::ostream& os, const Backend& b) { return os << b.Forma.Nombre; }

const char* SqlServer() {
    const char* v = std::getenv("HOLDARA_PRUEBA_SQLSERVER");
    return v && *v ? v : nullptr;
}

std::vector<Backend> Backends() {
    std::vector<Backend> r;
    // The file backends are the embedded engine; the test server (whose row
    // copies the row's file) refuses the rows of its list.
    for (const auto& f : pruebas::FormasDeConexion())
        r.push_back({f, f.Sqlite, f.Sqlite ? nullptr : &pruebas::RechazadasEnPostgres()});
    FormaDeConexion servidor{"SqlServer", [](const std::string&, const std::string&) {
                                 return std::string(SqlServer() ? SqlServer() : "");
                             }};
    servidor.Falta = [] { return std::string(SqlServer() ? "" : "HOLDARA_PRUEBA_SQLSERVER not set"); };
    r.push_back({servidor, false});
    return r;
}

// A value as the table writes answers.
std::string Texto(const Valor& v) {
    char b[64];
    if (EsNulo(v) || EsVacio(v)) return "NULL";
    if (auto x = std::get_if<bool>(&v)) return *x ? "1" : "0";
    if (auto x = std::get_if<int64_t>(&v)) return std::to_string(*x);
    if (auto x = std::get_if<double>(&v)) {
        // A whole number a double holds exactly (a decimal read back) with all its digits.
        if (std::abs(*x) < 1e15 && *x == std::trunc(*x)) std::snprintf(b, sizeof b, "%.0f", *x == 0 ? 0.0 : *x);
        else std::snprintf(b, sizeof b, "%.10g", *x == 0 ? 0.0 : *x);
        return b;
    }
    if (auto x = std::get_if<Moneda>(&v)) return x->ATexto();
    if (auto x = std::get_if<FechaHora>(&v)) {
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", x->Anio, x->Mes, x->Dia, x->Hora, x->Minuto,
                      x->Segundo);
        return b;
    }
    return std::get<std::string>(v);
}

std::vector<std::string> Filas(Recordset& rs) {
    std::vector<std::string> r;
    if (rs.State() != adStateOpen) return r;
    for (const auto& fila : rs.GetRows()) {
        std::string t;
        for (size_t i = 0; i < fila.size(); ++i) t += (i ? "|" : "") + Texto(fila[i]);
        r.push_back(t);
    }
    return r;
}

// Every result set from the recordset's current one on, "--" between sets.
std::vector<std::string> Conjuntos(Recordset rs) {
    std::vector<std::string> r;
    for (bool primero = true; rs.State() == adStateOpen; rs = rs.NextRecordset(), primero = false) {
        if (!primero) r.push_back("--");
        for (auto& f : Filas(rs)) r.push_back(std::move(f));
    }
    return r;
}

struct Respuesta {
    std::vector<std::string> filas;
    std::vector<int> tipos;
    std::vector<std::string> nombres;
    bool fallo = false;
    int32_t numero = 0, nativo = 0;
    std::string descripcion;
};

Respuesta Ejecutar(Connection& cn, const std::string& sql) {
    Respuesta r;
    try {
        Recordset rs = cn.Execute(sql);
        if (rs.State() == adStateOpen)
            for (long i = 0; i < rs.Fields().Count(); ++i) {
                r.tipos.push_back(rs.Fields().Item(i).Type());
                r.nombres.push_back(rs.Fields().Item(i).Name());
            }
        r.filas = Filas(rs);
    } catch (const ErrorMotor& e) {
        r.fallo = true;
        r.numero = e.Registro.Numero;
        r.descripcion = e.Registro.Descripcion;
        if (cn.Errors().Count() > 0) r.nativo = cn.Errors().Item(0).NativeError;
        r.filas = Conjuntos(cn.ResultadosDelError(e, sql));
    } catch (const ErrorEjecucion& e) {
        r.fallo = true;
        r.numero = e.Registro.Numero;
        r.descripcion = e.Registro.Descripcion;
        if (cn.Errors().Count() > 0) r.nativo = cn.Errors().Item(0).NativeError;
    }
    return r;
}

class SentenciasComoSqlServer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (std::string falta = GetParam().Forma.Falta(); !falta.empty()) GTEST_SKIP() << falta;
        std::filesystem::create_directory(carpeta.Ruta("datos"));
    }

    // A connection to a database of the row's own: a new file on the embedded
    // engine, the server's database emptied of the table's tables.
    std::unique_ptr<Connection> Conectar(size_t fila) {
        OpcionesConexion o;
        o.CarpetaDatos = carpeta.Ruta("datos");
        auto cn = std::make_unique<Connection>(o);
        std::string base = "fila" + std::to_string(fila);
        if (GetParam().Incrustado || GetParam().Rechazadas)
            pruebas::CrearBaseSqlite(carpeta.Ruta("datos/" + base + ".db"), "");
        cn->Open(GetParam().Forma.Cadena(carpeta.Ruta("datos"), base));
        cn->Execute("SET LANGUAGE Spanish");
        if (!GetParam().Incrustado) {
            // Servers from 2019 on report truncation as 2628 unless told otherwise.
            try {
                cn->Execute("ALTER DATABASE SCOPED CONFIGURATION SET VERBOSE_TRUNCATION_WARNINGS = OFF");
            } catch (const ErrorEjecucion&) {
            }
            Limpiar(*cn);
        }
        return cn;
    }

    static void Limpiar(Connection& cn) {
        for (const auto& t : pruebas::TablasDeLaTabla()) cn.Execute("DROP TABLE IF EXISTS " + t);
    }

    pruebas::CarpetaPrueba carpeta;
};

// A refusal naming a construct (102, "... is not supported ...").
bool Rechazo(const Respuesta& r) {
    return r.fallo && r.nativo == 102 && r.descripcion.find("is not supported") != std::string::npos;
}

TEST_P(SentenciasComoSqlServer, CadaSentenciaDaLaRespuestaDeSqlServer) {
    const bool incrustado = GetParam().Incrustado;
    const auto* rechazadas = GetParam().Rechazadas;
    const auto& casos = pruebas::TablaSentencias();
    if (rechazadas) {
        for (const auto& [nombre, construccion] : *rechazadas) {
            EXPECT_TRUE(std::any_of(casos.begin(), casos.end(), [&](const CasoSentencia& c) { return c.Nombre == nombre; }))
                << "the list of refused rows names no row \"" << nombre << "\"";
        }
    }
    for (size_t i = 0; i < casos.size(); ++i) {
        const CasoSentencia& c = casos[i];
        SCOPED_TRACE(c.Nombre + ": " + c.Sentencia);
        const auto lista = rechazadas ? rechazadas->find(c.Nombre) : std::map<std::string, std::string>::const_iterator{};
        const bool enLista = rechazadas && lista != rechazadas->end();
        auto cn = Conectar(i);
        bool preparada = true, rechazada = false;
        for (const auto& p : c.Preparar) {
            Respuesta r = Ejecutar(*cn, p);
            if (rechazadas && Rechazo(r)) {
                rechazada = true;
                preparada = false;
                EXPECT_TRUE(enLista) << "refused while preparing, and not in the list of refused rows: " << p << ": "
                                     << r.descripcion;
                if (enLista) {
                    EXPECT_NE(r.descripcion.find(lista->second), std::string::npos) << r.descripcion;
                }
                break;
            }
            if (r.fallo) {
                ADD_FAILURE() << "preparing: " << p << ": " << r.descripcion;
                preparada = false;
                break;
            }
        }
        if (!preparada) {
            if (rechazada) Limpiar(*cn);
            continue;
        }
        Respuesta r = Ejecutar(*cn, c.Sentencia);
        if (rechazadas && Rechazo(r)) {
            EXPECT_EQ(r.numero, CodigoError::ErrorEnComando);
            EXPECT_TRUE(enLista) << "refused, and not in the list of refused rows: " << r.descripcion;
            if (enLista) {
                EXPECT_NE(r.descripcion.find(lista->second), std::string::npos) << r.descripcion;
            }
            Limpiar(*cn);
            continue;
        }
        EXPECT_FALSE(enLista) << "answered, but in the list of refused rows: take it out of the list";
        if (incrustado && !c.Construccion.empty()) {
            // Refused visibly, naming the construct, as a syntax error.
            EXPECT_TRUE(r.fallo);
            EXPECT_EQ(r.numero, CodigoError::ErrorEnComando);
            EXPECT_EQ(r.nativo, 102);
            EXPECT_NE(r.descripcion.find(c.Construccion), std::string::npos) << r.descripcion;
            continue;
        }
        bool esperaError = c.Error != 0 && !(incrustado && c.SoloSuite);
        if (esperaError) {
            EXPECT_TRUE(r.fallo) << "rows: " << ::testing::PrintToString(r.filas);
            EXPECT_EQ(r.nativo, c.Error) << r.descripcion;
            EXPECT_EQ(r.filas, c.FilasConError) << "result sets returned with the error";
        } else {
            EXPECT_FALSE(r.fallo) << r.nativo << ": " << r.descripcion;
            EXPECT_EQ(r.filas, c.Filas);
            if (!c.Tipos.empty() && !r.fallo) EXPECT_EQ(r.tipos, c.Tipos) << "column types";
            if (!c.Nombres.empty() && !r.fallo) EXPECT_EQ(r.nombres, c.Nombres) << "column headers";
        }
        if (!c.Comprobar.empty()) {
            Respuesta despues = Ejecutar(*cn, c.Comprobar);
            EXPECT_FALSE(despues.fallo) << despues.descripcion;
            EXPECT_EQ(despues.filas, c.FilasComprobadas) << "after the statement: " << c.Comprobar;
        }
        if (!incrustado) Limpiar(*cn);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SentenciasComoSqlServer, ::testing::ValuesIn(Backends()),
                         [](const auto& info) { return info.param.Forma.Nombre; });

}  // namespace
