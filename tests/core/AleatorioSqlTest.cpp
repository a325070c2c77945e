// Random Transact-SQL (apoyo/GeneradorSql) run on every backend there is, with
// three oracles nobody wrote an expected answer for:
//  - differential: every backend gives the same rows (as a multiset; in order
//    where TOP ... ORDER BY on the key fixes it), or every one fails; a refusal
//    naming a construct on one backend and an answer on another is a disagreement
//    unless the construct is listed in kRefusalsAceptadas;
//  - partitioning: COUNT(*) of a source is the sum of the counts where p, where
//    NOT p and where p is unknown;
//  - CASE: COUNT(*) WHERE p equals SUM(CASE WHEN p THEN 1 ELSE 0 END).
// A disagreement prints the seed, the statement, each backend's answer and a
// statement reduced while it still disagrees.
//
// Brief by default, from a fixed seed. HOLDARA_ALEATORIO_SEMILLA picks
// another seed, HOLDARA_ALEATORIO_SENTENCIAS the number of statements and
// HOLDARA_ALEATORIO_SEGUNDOS runs for that long instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/GeneradorSql.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"

using namespace holdara;
using holdara::pruebas::ConsultaAleatoria;
using holdara::pruebas::FormaDeConexion;

namespace {

// Constructs a backend may refuse while another answers (the README says why).
const std::vector<std::string> kRefusalsAceptadas = {
    "UNION of columns of different types",  // the PostgreSQL server; the embedded engine answers
};

int64_t Entorno(const char* nombre, int64_t porDefecto) {
    const char* v = std::getenv(nombre);
    return v && *v ? std::strtoll(v, nullptr, 10) : porDefecto;
}

// A number in one spelling whatever type carried it (int, money, decimal).
std::string Numero(double x) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", x == 0 ? 0.0 : x);
    std::string s = b;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Folds a text as the collation compares it: case and trailing blanks ignored,
// accents kept.
std::string Plegar(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c >= 'A' && c <= 'Z') s[i] = char(c + 32);
        else if (c == 0xC3 && i + 1 < s.size()) {
            unsigned char d = s[i + 1];
            if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = char(d + 0x20);
            ++i;
        }
    }
    return s;
}

std::string Texto(const Valor& v, bool plegar) {
    char b[64];
    if (EsNulo(v) || EsVacio(v)) return "NULL";
    if (auto x = std::get_if<bool>(&v)) return *x ? "1" : "0";
    if (auto x = std::get_if<int64_t>(&v)) return std::to_string(*x);
    if (auto x = std::get_if<double>(&v)) return Numero(*x);
    if (auto x = std::get_if<Moneda>(&v)) return Numero(std::strtod(x->ATexto().c_str(), nullptr));
    if (auto x = std::get_if<FechaHora>(&v)) {
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", x->Anio, x->Mes, x->Dia, x->Hora, x->Minuto,
                      x->Segundo);
        return b;
    }
    const auto& s = std::get<std::string>(v);
    return "'" + (plegar ? Plegar(s) : s) + "'";
}

struct Respuesta {
    bool Fallo = false;
    bool Rechazo = false;  // refused naming a construct (102, "is not supported")
    std::string Error;
    int32_t Numero = 0;  // native error number (writes)
    std::vector<std::string> Filas;
    bool operator==(const Respuesta& o) const {
        return Fallo == o.Fallo && (Fallo || Filas == o.Filas);
    }
};

std::string Mostrar(const Respuesta& r) {
    std::string s = r.Fallo ? "error " + std::to_string(r.Numero) + ": " + r.Error + "\n      " : "";
    if (r.Fallo && r.Filas.empty()) return s;
    s += std::to_string(r.Filas.size()) + " rows";
    for (size_t i = 0; i < r.Filas.size() && i < 12; ++i) s += "\n      " + r.Filas[i];
    if (r.Filas.size() > 12) s += "\n      ...";
    return s;
}

struct Motor {
    std::string Nombre;
    std::unique_ptr<Connection> Cn;
    double Segundos = 0;     // time spent in its statements
    int64_t Ejecutadas = 0;  // statements it ran
};

Respuesta Ejecutar(Motor& m, const std::string& sql, bool plegar, bool ordenada) {
    Respuesta r;
    struct Cronometro {
        Motor& m;
        std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
        ~Cronometro() {
            m.Segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++m.Ejecutadas;
        }
    } cronometro{m};
    try {
        Recordset rs = m.Cn->Execute(sql);
        if (rs.State() == adStateOpen && !rs.Eof())
            for (const auto& fila : rs.GetRows()) {
                std::string t;
                for (size_t i = 0; i < fila.size(); ++i) t += (i ? "|" : "") + Texto(fila[i], plegar);
                r.Filas.push_back(t);
            }
        if (!ordenada) std::sort(r.Filas.begin(), r.Filas.end());
    } catch (const std::exception& e) {
        r.Fallo = true;
        r.Error = e.what();
        int nativo = m.Cn->Errors().Count() > 0 ? m.Cn->Errors().Item(0).NativeError : 0;
        r.Numero = nativo;
        r.Rechazo = nativo == 102 && r.Error.find("is not supported") != std::string::npos;
    }
    return r;
}

class AleatorioSql : public ::testing::Test {
protected:
    void SetUp() override {
        semilla = uint64_t(Entorno("HOLDARA_ALEATORIO_SEMILLA", 20261213));
        std::filesystem::create_directory(carpeta.Ruta("datos"));
        const std::string base = "aleatoria";
        pruebas::CrearBaseSqlite(carpeta.Ruta("datos/" + base + ".db"), "");
        pruebas::GeneradorSql esquema(semilla);
        std::vector<FormaDeConexion> formas = pruebas::FormasDeConexion();
        formas.push_back(pruebas::FormaPostgresOdbc());
        for (const auto& f : formas) {
            if (std::string falta = f.Falta(); !falta.empty()) {
                std::printf("%s not run: %s\n", f.Nombre.c_str(), falta.c_str());
                continue;
            }
            // The rows go in through the native engine; the other backends read
            // the same file (the server rows copy it on first use).
            OpcionesConexion o;
            o.CarpetaDatos = carpeta.Ruta("datos");
            Motor m{f.Nombre, std::make_unique<Connection>(o)};
            ASSERT_NO_THROW(m.Cn->Open(f.Cadena(carpeta.Ruta("datos"), base))) << f.Nombre << " not reached";
            sqlite.push_back(f.Sqlite);
            motores.push_back(std::move(m));
        }
        ASSERT_FALSE(motores.empty());
        // The same rows (one seed) on the file, through the native engine, and
        // on each server database, through its own row: a server database is
        // made from the file while the file is still empty.
        const std::vector<std::string> script = esquema.Esquema();
        for (size_t i = 0; i < motores.size(); ++i) {
            if (i > 0 && sqlite[i]) continue;
            for (const char* t : {"T0", "T1", "T2"}) motores[i].Cn->Execute(std::string("DROP TABLE IF EXISTS ") + t);
            for (const auto& s : script) ASSERT_NO_THROW(motores[i].Cn->Execute(s)) << motores[i].Nombre << ": " << s;
        }
    }

    // A refusal naming a construct the README lists (kRefusalsAceptadas).
    static bool Aceptada(const Respuesta& r) {
        if (!r.Rechazo) return false;
        for (const auto& c : kRefusalsAceptadas)
            if (r.Error.find(c) != std::string::npos) return true;
        return false;
    }

    // Whether the backends disagree on the statement; fills the answers.
    bool Desacuerdan(const std::string& sql, bool plegar, bool ordenada, std::vector<Respuesta>& r) {
        r.clear();
        for (auto& m : motores) r.push_back(Ejecutar(m, sql, plegar, ordenada));
        for (size_t i = 1; i < r.size(); ++i) {
            if (r[i] == r[0]) continue;
            // A refusal of a listed construct against an answer is allowed.
            const Respuesta& rechazo = r[i].Rechazo ? r[i] : r[0];
            if (rechazo.Rechazo)
                for (const auto& c : kRefusalsAceptadas)
                    if (rechazo.Error.find(c) != std::string::npos) goto siguiente;
            return true;
        siguiente:;
        }
        return false;
    }

    // Drops parts of the query one at a time while the backends still disagree.
    ConsultaAleatoria Reducir(ConsultaAleatoria q) {
        std::vector<Respuesta> r;
        auto sigue = [&](const ConsultaAleatoria& c) {
            return Desacuerdan(c.Texto(), c.SoloBajoIntercalacion(), c.Ordenada(), r);
        };
        for (bool cambio = true; cambio;) {
            cambio = false;
            auto probar = [&](ConsultaAleatoria c) {
                if (!cambio && c.Texto() != q.Texto() && sigue(c)) q = c, cambio = true;
            };
            for (size_t i = 0; i < q.Condiciones.size(); ++i) {
                auto c = q; c.Condiciones.erase(c.Condiciones.begin() + long(i)); probar(c);
            }
            if (q.Columnas.size() > 1 && !q.Agregada && q.Union.empty())
                for (size_t i = 0; i < q.Columnas.size(); ++i) {
                    auto c = q; c.Columnas.erase(c.Columnas.begin() + long(i)); probar(c);
                }
            { auto c = q; c.Union.clear(); probar(c); }
            { auto c = q; c.Tener.clear(); probar(c); }
            { auto c = q; c.Distinta = false; probar(c); }
            { auto c = q; c.Arriba = 0; c.Orden.clear(); probar(c); }
            if (q.Agregada)
                for (size_t i = 2; i < q.Columnas.size(); ++i) {
                    auto c = q; c.Columnas.erase(c.Columnas.begin() + long(i)); probar(c);
                }
        }
        return q;
    }

    void Informar(const std::string& oraculo, const std::string& sql, const std::vector<Respuesta>& r,
                  const std::string& reducida) {
        std::string s = oraculo + " disagreement (seed " + std::to_string(semilla) + ")\n  " + sql + "\n";
        for (size_t i = 0; i < motores.size(); ++i) s += "    " + motores[i].Nombre + ": " + Mostrar(r[i]) + "\n";
        if (!reducida.empty()) s += "  reduced: " + reducida + "\n";
        ADD_FAILURE() << s;
    }

    // The counts of a one-row answer on one backend, or none when the statement fails.
    static std::vector<int64_t> Contar(Motor& m, const std::string& sql) {
        Respuesta r = Ejecutar(m, sql, false, true);
        if (r.Fallo && std::getenv("HOLDARA_ALEATORIO_ERRORES")) std::printf("failed on %s: %s\n  %s\n", m.Nombre.c_str(), sql.c_str(), r.Error.c_str());
        std::vector<int64_t> n;
        if (r.Fallo || r.Filas.size() != 1) return n;
        for (size_t p = 0, q; p <= r.Filas[0].size(); p = q + 1) {
            q = r.Filas[0].find('|', p);
            if (q == std::string::npos) q = r.Filas[0].size();
            std::string x = r.Filas[0].substr(p, q - p);
            n.push_back(x == "NULL" ? 0 : std::strtoll(x.c_str(), nullptr, 10));
        }
        return n;
    }

    // A batch of writes on one backend, inside a transaction rolled back
    // after: the error (native number) or the rows it changed, then the
    // table's rows as a multiset.
    static Respuesta Escribir(Motor& m, const pruebas::EscrituraAleatoria& w) {
        Respuesta r;
        const auto t0 = std::chrono::steady_clock::now();
        m.Cn->BeginTrans();
        try {
            int64_t afectadas = -1;
            m.Cn->Execute(w.Texto(), &afectadas);
            r.Filas.push_back("rows changed " + std::to_string(afectadas));
            m.Segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            m.Ejecutadas += int64_t(w.Sentencias.size());
        } catch (const std::exception& e) {
            r.Fallo = true;
            r.Error = e.what();
            r.Numero = m.Cn->Errors().Count() > 0 ? m.Cn->Errors().Item(0).NativeError : 0;
            r.Rechazo = r.Numero == 102 && r.Error.find("is not supported") != std::string::npos;
        }
        Respuesta t = Ejecutar(m, "SELECT * FROM " + w.Tabla, false, false);
        if (t.Fallo) r.Filas.push_back("table not read: " + t.Error);
        for (auto& f : t.Filas) r.Filas.push_back(std::move(f));
        try {
            m.Cn->RollbackTrans();
        } catch (const std::exception& e) {
            r.Filas.push_back(std::string("rollback failed: ") + e.what());
        }
        return r;
    }

    uint64_t semilla = 0;
    pruebas::CarpetaPrueba carpeta;
    std::vector<Motor> motores;
    std::vector<bool> sqlite;
};

TEST_F(AleatorioSql, LosMotoresYLosOraculosConcuerdan) {
    const int64_t sentencias = Entorno("HOLDARA_ALEATORIO_SENTENCIAS", 150);
    const int64_t segundos = Entorno("HOLDARA_ALEATORIO_SEGUNDOS", 0);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    // One statement on every backend, to look at a reduced statement again.
    if (const char* una = std::getenv("HOLDARA_ALEATORIO_SQL"); una && *una) {
        std::vector<Respuesta> r;
        bool distinto = Desacuerdan(una, false, false, r);
        for (size_t i = 0; i < motores.size(); ++i) std::printf("%s: %s\n", motores[i].Nombre.c_str(), Mostrar(r[i]).c_str());
        EXPECT_FALSE(distinto);
        return;
    }
    pruebas::GeneradorSql gen(semilla + 1);
    std::map<std::string, int64_t> cuentas;
    int fallos = 0;
    for (int64_t i = 0; segundos > 0 ? std::chrono::steady_clock::now() < fin : i < sentencias; ++i) {
        // Past ten disagreements the run goes on counting them, printing no more.
        const bool informar = fallos < 10;
        // Differential.
        ConsultaAleatoria q = gen.Consulta();
        std::vector<Respuesta> r;
        const std::string sql = q.Texto();
        ++cuentas["statements"];
        if (Desacuerdan(sql, q.SoloBajoIntercalacion(), q.Ordenada(), r)) {
            ++fallos;
            ++cuentas["disagreements: differential"];
            if (informar) Informar("differential", sql, r, Reducir(q).Texto());
        } else {
            ++cuentas[r[0].Fallo ? "differential: all failed" : "differential: agreed"];
            if (r[0].Fallo && std::getenv("HOLDARA_ALEATORIO_ERRORES")) std::printf("all failed: %s\n  %s\n", sql.c_str(), r[0].Error.c_str());
        }
        for (const auto& x : r) if (x.Rechazo) ++cuentas["refusals (listed)"];

        // Partitioning and CASE, on each backend: the five counts in one
        // statement, each in a scalar subquery of its own.
        auto [desde, p] = gen.FuenteYPredicado();
        const std::string todo = "(SELECT COUNT(*) FROM " + desde;
        const std::string si = todo + " WHERE " + p + ")";
        const std::string sql5 = "SELECT " + todo + "), " + si + ", " + todo + " WHERE NOT (" + p + ")), " + todo +
                                 " WHERE CASE WHEN " + p + " THEN 0 WHEN NOT (" + p + ") THEN 0 ELSE 1 END = 1), " +
                                 "(SELECT SUM(CASE WHEN " + p + " THEN 1 ELSE 0 END) FROM " + desde + ")";
        ++cuentas["statements"];
        for (auto& m : motores) {
            std::vector<int64_t> n = Contar(m, sql5);
            if (n.size() != 5) {
                ++cuentas["partitioning: failed on " + m.Nombre];
                continue;
            }
            const int64_t t = n[0], a = n[1], b = n[2], c = n[3], d = n[4];
            ++cuentas["partitioning"];
            ++cuentas["case"];
            if (t != a + b + c) {
                ++fallos;
                ++cuentas["disagreements: partitioning"];
                if (informar) ADD_FAILURE() << "partitioning disagreement on " << m.Nombre << " (seed " << semilla << ")\n  " << sql5
                              << "\n  all " << t << ", p " << a << ", NOT p " << b << ", unknown " << c;
            }
            if (a != d) {
                ++fallos;
                ++cuentas["disagreements: case"];
                if (informar) ADD_FAILURE() << "CASE disagreement on " << m.Nombre << " (seed " << semilla << ")\n  " << sql5
                              << "\n  WHERE p " << a << ", SUM(CASE WHEN p ...) " << d;
            }
        }

        // Writes, one batch in four: on each backend in a transaction rolled
        // back after, so every backend starts from the same rows.
        if (i % 4 == 0) {
            pruebas::EscrituraAleatoria w = gen.Escritura();
            ++cuentas["statements"];
            std::vector<Respuesta> rw;
            for (auto& m : motores) rw.push_back(Escribir(m, w));
            bool igual = true;
            for (size_t k = 1; k < rw.size(); ++k)
                igual = igual && ((rw[k].Numero == rw[0].Numero && rw[k].Filas == rw[0].Filas) ||
                                  Aceptada(rw[k]) || Aceptada(rw[0]));
            if (!igual) {
                ++fallos;
                ++cuentas["disagreements: writes"];
                std::string t = "write disagreement (seed " + std::to_string(semilla) + ")\n  " + w.Texto() + "\n";
                for (size_t k = 0; k < motores.size(); ++k) t += "    " + motores[k].Nombre + ": " + Mostrar(rw[k]) + "\n";
                if (informar) ADD_FAILURE() << t;
            } else {
                ++cuentas[rw[0].Fallo ? "writes compared: batch failed (same error)" : "writes compared: batch ran"];
                if (w.ConFallo) ++cuentas["writes compared: with a failing statement"];
            }
        }
    }
    std::printf("seed %llu on", static_cast<unsigned long long>(semilla));
    for (const auto& m : motores) std::printf(" %s", m.Nombre.c_str());
    std::printf("\n");
    for (const auto& [k, v] : cuentas) std::printf("  %s: %lld\n", k.c_str(), static_cast<long long>(v));
    for (const auto& m : motores)
        std::printf("  %s: %lld statements run in %.0f s\n", m.Nombre.c_str(), static_cast<long long>(m.Ejecutadas),
                    m.Segundos);
}

}  // namespace
