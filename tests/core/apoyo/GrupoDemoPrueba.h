#pragma once
// A program folder holding the demo company group (BASES.TXT, datos/ with its
// databases), for tests that start the helper program on it, and a look at a
// company's GRP_ keys taken outside the layer under test: with SQLite alone,
// or on a server once the company has been copied there (Cadena).

#include <string>
#include <vector>

#include "apoyo/CarpetaPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/SesionPrueba.h"
#include "settings/ModeloHoldara.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"

namespace holdara::pruebas {

// The parameter line of DEMO_NORTE as the suite's menu hands it over.
inline constexpr const char* LineaDemoNorte =
    "@Server=(local); @DbName=DEMO_NORTE; @Usuario=DEMO_NORTE; @Password=DEMO_NORTE; @Caja=1;mido@";

class GrupoDemoPrueba {
public:
    GrupoDemoPrueba();

    const std::string& Carpeta() const { return carpeta.Ruta(); }
    std::string Archivo(const std::string& base = "DEMO_NORTE") const { return carpeta.Ruta("datos/" + base + ".db"); }
    // The output file of a helper program, by a name of the test's choice.
    std::string Salida(const std::string& nombre) const { return carpeta.Ruta(nombre + ".salida"); }

    // The connection string of DEMO_NORTE on the form of connection, the same
    // for this process and the helper programs it starts (they read it from
    // HOLDARA_HIJO_CADENA). On a server, the first call copies the company
    // there; from then on Claves, Columna and Ejecutar work on that copy, in
    // the server's own SQL.
    std::string Cadena(const FormaDeConexion& forma) const;
    // The variable that hands the connection string to a helper program.
    std::string EntornoHijo(const FormaDeConexion& forma) const { return "HOLDARA_HIJO_CADENA=" + Cadena(forma); }

    // Every GRP_ key of the company as "CLAVE=valor|auxiliar" lines in key order
    // (a null as <null>); a hot journal left by a killed program is rolled back first.
    std::string Claves(const std::string& base = "DEMO_NORTE") const;
    // The first column of every row a query returns, as text.
    std::vector<std::string> Columna(const std::string& sql, const std::string& base = "DEMO_NORTE") const;
    // Runs SQL on the file with SQLite alone, or on the server's copy.
    void Ejecutar(const std::string& sql, const std::string& base = "DEMO_NORTE") const;

    // Two choices of the group form that differ in every GRP_ key. A: company
    // DEMO_CENTRO, Insert and Delete, the group Articulos and TA_BANCOS. B:
    // disabled (no company), Update, the groups Clientes and Tablas.
    static void Elegir(ModeloHoldara& modelo, char eleccion);
    // The keys each choice leaves (Claves() after applying it), applied by a
    // program started on the form of connection; B stays applied.
    void Referencias(const FormaDeConexion& forma, std::string& estadoA, std::string& estadoB) const;

private:
    VariableTemporal sinAjustes_{"HOLDARA_AJUSTES", nullptr};
    mutable std::string servidor_;  // DEMO_NORTE's copy on a server, "" for the file

public:
    CarpetaPrueba carpeta;
};

// The program started in this process on the demo group as DEMO_NORTE (the
// start-up, then its window's model loaded), the UI scripted.
struct ProgramaEnGrupo {
    ProgramaEnGrupo(const GrupoDemoPrueba& grupo, const FormaDeConexion& forma);
    // One of the two choices (GrupoDemoPrueba::Elegir), then "Aplicar".
    bool Aplicar(char eleccion);
    // How many message boxes held the text.
    int Mostrados(const std::string& texto) const;

    InterfazPrueba ui;
    Aplicacion app;
    ModGlobal global;
    ModeloHoldara modelo;
};

}  // namespace holdara::pruebas
