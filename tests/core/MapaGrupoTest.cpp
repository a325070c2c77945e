// The group map in the core: what marks each link gets (a map built by hand),
// reading a real group with one connection per company on every backend, the
// three writers read back (CSV as RFC 4180, SVG as XML) with hostile names,
// the layout's geometry, the command's options, and the demo group's links.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "access/CreadorEmpresa.h"
#include "apoyo/CarpetaPrueba.h"
#include "apoyo/CsvPrueba.h"
#include "apoyo/FormaDeConexion.h"
#include "apoyo/GrupoMapaPrueba.h"
#include "apoyo/SesionPrueba.h"
#include "apoyo/XmlPrueba.h"
#include "comun/ErrorRegistro.h"
#include "mapa/ComandoMapaGrupo.h"
#include "mapa/DisposicionMapa.h"
#include "mapa/EscritorCsvMapa.h"
#include "mapa/EscritorSvgMapa.h"
#include "mapa/EscritorTextoMapa.h"
#include "mapa/LectorMapaGrupo.h"
#include "mapa/MapaGrupo.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Utf8.h"

using namespace holdara;
using holdara::pruebas::CarpetaPrueba;
using holdara::pruebas::GrupoMapaPrueba;
using holdara::pruebas::InterfazPrueba;
using holdara::pruebas::LeerCsv;
using holdara::pruebas::LeerXml;
using holdara::pruebas::NodoXml;
using holdara::pruebas::VariableTemporal;

namespace {

// The catalogue every company built by Empresa gets unless the caller passes another one. Its
// three names are already in sorted order.
const std::vector<std::string> kTablas = {"MA_CUENTAS", "TA_BANCOS", "TA_MONEDAS"};

// A company as the reader leaves it: opened, with its tables and its keys.
EmpresaMapa Empresa(const std::string& nombre, const std::string& destino = {}, std::vector<std::string> tablas = {},
                    std::vector<std::string> catalogo = kTablas) {
    EmpresaMapa e;
    e.Nombre = nombre;
    // The database takes the company's name, so each hand-built company stands for a database of
    // its own name on the same server.
    e.Base = nombre;
    e.Servidor = "(local)";
    e.Abierta = true;
    e.ConfiguracionLeida = true;
    e.Tablas = std::move(catalogo);
    // Sorted, so that these catalogues are in the order that std::binary_search needs, as the
    // reading tests use on the reader's catalogues.
    std::sort(e.Tablas.begin(), e.Tablas.end());
    e.Enlace.Empresa = destino;
    e.Enlace.Tablas = std::move(tablas);
    return e;
}

// Gives the classes of a company's marks in the order Analizar left them, so comparing with a
// vector checks both which marks there are and their order.
std::vector<ClaseMarca> Clases(const EmpresaMapa& e) {
    std::vector<ClaseMarca> r;
    for (const auto& m : e.Marcas) r.push_back(m.Clase);
    return r;
}

// Returns the first mark of the given class, or nullptr when the company has none. The cycle test
// uses the null to mean "not in a cycle".
const MarcaMapa* Marca(const EmpresaMapa& e, ClaseMarca clase) {
    for (const auto& m : e.Marcas)
        if (m.Clase == clase) return &m;
    return nullptr;
}

}  // namespace

// ---- marks ----

TEST(MapaGrupo, CadaEnlaceConLoQueLoHariaFallar) {
    // Eleven companies A to K at indexes 0 to 10. A links to B by a lower-case name, and its two
    // tables are in B's default catalogue. D links to E, whose catalogue has only MA_CUENTAS, and
    // D asks for a table its own catalogue lacks. C and K name the same unregistered target in
    // different case.
    MapaGrupo mapa;
    mapa.Empresas = {
        Empresa("A", "b", {"MA_CUENTAS", "TA_BANCOS"}),  // the target's name in another case: found
        Empresa("B"),
        Empresa("C", "FANTASMA / (LOCAL)", {"MA_CUENTAS"}),
        Empresa("D", "E", {"TA_MONEDAS", "TA_PERCEPCIONES"}),
        Empresa("E", "F", {"MA_CUENTAS"}, {"MA_CUENTAS"}),
        Empresa("F"),
        Empresa("G", "G"),
        Empresa("H", "A", {"MA_CUENTAS"}),
        Empresa("I"),
        Empresa("J"),
        Empresa("K", "fantasma / (local)", {}),
    };
    mapa.Empresas[1].Enlace.Deshabilitado = true;  // switched off, as Aplicar writes it: no target
    // F cannot be opened. Its reason is what E's DestinoSinAbrir mark repeats.
    mapa.Empresas[5].Abierta = false;
    mapa.Empresas[5].Motivo = "unable to open database file";
    // H's link names A but records another database, OTRA, and the server in capitals.
    mapa.Empresas[7].Enlace.Base = "OTRA";
    mapa.Empresas[7].Enlace.Servidor = "(LOCAL)";
    mapa.Empresas[9].ConfiguracionLeida = false;
    mapa.Empresas[9].Motivo = "no such table: TA_CONFIGURACION";
    mapa.Analizar();
    const auto& e = mapa.Empresas;

    EXPECT_TRUE(e[0].Marcas.empty());
    // Destino is an index into Empresas: the link's "b" found B at index 1 although the case
    // differs.
    EXPECT_EQ(e[0].Destino, 1);
    EXPECT_EQ(e[0].Estado(), "activo");
    EXPECT_TRUE(e[1].Marcas.empty());
    EXPECT_EQ(e[1].Estado(), "deshabilitado");
    // A switched-off link resolves to no company at all, hence -1.
    EXPECT_EQ(e[1].Destino, -1);

    EXPECT_EQ(Clases(e[2]), std::vector<ClaseMarca>{ClaseMarca::DestinoNoRegistrado});
    // The same missing target named twice is one box.
    EXPECT_EQ(mapa.NoRegistradas, std::vector<std::string>{"FANTASMA / (LOCAL)"});
    // NoRegistrada is an index into mapa.NoRegistradas. C and K both point at slot 0, and the
    // spelling kept is C's, the first one seen.
    EXPECT_EQ(e[2].NoRegistrada, 0);
    EXPECT_EQ(e[10].NoRegistrada, 0);

    // For D, FaltanEnDestino comes before FaltanEnOrigen. The first lists the link's tables
    // missing from E's catalogue (both of them). The second lists those missing from D's own
    // kTablas catalogue (only TA_PERCEPCIONES).
    ASSERT_EQ(Clases(e[3]), (std::vector<ClaseMarca>{ClaseMarca::FaltanEnDestino, ClaseMarca::FaltanEnOrigen}));
    EXPECT_EQ(Marca(e[3], ClaseMarca::FaltanEnDestino)->Tablas,
              (std::vector<std::string>{"TA_MONEDAS", "TA_PERCEPCIONES"}));
    EXPECT_EQ(Marca(e[3], ClaseMarca::FaltanEnDestino)->Texto, "la base del destino no tiene: TA_MONEDAS, TA_PERCEPCIONES");
    EXPECT_EQ(Marca(e[3], ClaseMarca::FaltanEnOrigen)->Tablas, std::vector<std::string>{"TA_PERCEPCIONES"});

    // E's mark is about its target: the text carries the reason F gave for not opening.
    EXPECT_EQ(Clases(e[4]), std::vector<ClaseMarca>{ClaseMarca::DestinoSinAbrir});
    EXPECT_NE(e[4].Marcas[0].Texto.find("unable to open database file"), std::string::npos);
    EXPECT_EQ(Clases(e[5]), std::vector<ClaseMarca>{ClaseMarca::EmpresaSinAbrir});
    EXPECT_EQ(e[5].Estado(), "sin abrir");
    // G's link points at G itself.
    EXPECT_EQ(Clases(e[6]), std::vector<ClaseMarca>{ClaseMarca::DestinoPropio});
    EXPECT_EQ(Clases(e[7]), std::vector<ClaseMarca>{ClaseMarca::DestinoDistinto});
    EXPECT_TRUE(e[8].Marcas.empty());
    EXPECT_EQ(e[8].Estado(), "sin enlace");
    EXPECT_EQ(Clases(e[9]), std::vector<ClaseMarca>{ClaseMarca::ConfiguracionIlegible});
    EXPECT_FALSE(e[9].HayEnlace());
    // True because at least one of the marks above is a failure. Cycle marks are not, as the next
    // test shows.
    EXPECT_TRUE(mapa.HayFallas());

    // Analysing again starts from scratch.
    mapa.Analizar();
    // Were marks or unregistered names kept from the first run, these counts would read 2 and 4.
    EXPECT_EQ(mapa.NoRegistradas.size(), 1u);
    EXPECT_EQ(mapa.Empresas[3].Marcas.size(), 2u);
}

TEST(MapaGrupo, LosCiclosSeInformanSinSerFallas) {
    struct Caso {
        const char* nombre;
        std::vector<std::pair<std::string, std::string>> enlaces;  // company, target
        std::set<std::string> apagadas, sinAbrir;
        // Maps each company in a cycle to its full mark text. Companies absent from this map must
        // have no Ciclo mark.
        std::map<std::string, std::string> ciclos;  // company -> its cycle mark
    };
    // The cycle text starts at the marked company and walks the links back to it, so each member
    // gets its own rotation. In the second case the tail T leads into the cycle but gets no mark.
    // A switched-off link or a target that cannot be opened breaks the cycle, and a plain chain
    // has none.
    const Caso casos[] = {
        {"dos", {{"X", "Y"}, {"Y", "X"}}, {}, {}, {{"X", "ciclo: X → Y → X"}, {"Y", "ciclo: Y → X → Y"}}},
        {"tres con una cola",
         {{"T", "X"}, {"X", "Y"}, {"Y", "Z"}, {"Z", "X"}},
         {},
         {},
         {{"X", "ciclo: X → Y → Z → X"}, {"Y", "ciclo: Y → Z → X → Y"}, {"Z", "ciclo: Z → X → Y → Z"}}},
        {"un enlace apagado lo corta", {{"X", "Y"}, {"Y", "X"}}, {"Y"}, {}, {}},
        {"un destino sin abrir lo corta", {{"X", "Y"}, {"Y", "X"}}, {}, {"Y"}, {}},
        {"una cadena no es un ciclo", {{"X", "Y"}, {"Y", "Z"}}, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MapaGrupo mapa;
        std::set<std::string> nombres;
        // Names are taken from both ends of every link, so targets without a link of their own
        // still become companies.
        for (const auto& [o, d] : c.enlaces) nombres.insert(o), nombres.insert(d);
        for (const auto& n : nombres) {
            std::string destino;
            // The last link seen for the company wins; in these cases each company is the origin
            // of at most one link.
            for (const auto& [o, d] : c.enlaces)
                if (o == n) destino = d;
            EmpresaMapa e = Empresa(n, destino);
            e.Enlace.Deshabilitado = c.apagadas.count(n) > 0;
            e.Abierta = c.sinAbrir.count(n) == 0;
            mapa.Empresas.push_back(e);
        }
        mapa.Analizar();
        std::map<std::string, std::string> ciclos;
        for (const auto& e : mapa.Empresas)
            if (const MarcaMapa* m = Marca(e, ClaseMarca::Ciclo)) {
                // A cycle is reported, but it never counts as a failure of the link.
                EXPECT_FALSE(m->EsFalla());
                EXPECT_TRUE(e.EnCiclo());
                ciclos[e.Nombre] = m->Texto;
            }
        EXPECT_EQ(ciclos, c.ciclos);
        // A company that cannot be opened brings failure marks of its own, so HayFallas is checked
        // false only when every company opened.
        if (c.sinAbrir.empty()) {
            EXPECT_FALSE(mapa.HayFallas());
        }
    }
}

// ---- reading a group ----

class LecturaGrupo : public ::testing::TestWithParam<pruebas::FormaDeConexion> {
protected:
    void SetUp() override {
        // Falta names what this backend lacks to run here. A non-empty answer skips the test
        // rather than failing it.
        if (std::string falta = GetParam().Falta(); !falta.empty()) GTEST_SKIP() << falta;
    }
    // Builds a reader whose connection string for each company comes from the backend parameter,
    // pointed at that company's database under the test folder's "datos".
    LectorMapaGrupo Lector() const {
        LectorMapaGrupo lector(carpeta.Ruta());
        const std::string datos = carpeta.Ruta("datos");
        auto cadena = GetParam().Cadena;
        // The string function and the folder are captured by value, because the lambda lives on in
        // the returned reader after this call ends.
        lector.Cadena = [cadena, datos](const EmpresaRegistrada& e) { return cadena(datos, e.Base); };
        return lector;
    }

    // Members are built in declaration order: the variable is cleared first, and carpeta must
    // exist before grupo is given its path.
    VariableTemporal sinAjustes_{"HOLDARA_AJUSTES", nullptr};
    CarpetaPrueba carpeta;
    GrupoMapaPrueba grupo{carpeta.Ruta()};
};

TEST_P(LecturaGrupo, CadaEmpresaConSuPropiaConexion) {
    for (const char* b : {"NORTE", "SUR", "OESTE", "ESTE"}) grupo.Empresa(b);
    grupo.Enlace("NORTE", GrupoMapaPrueba::Nombre("SUR"), "ma_cuentas|TA_MONEDAS| |MA_CUENTAS|", false, "110", "100000");
    // SUR loses TA_MONEDAS, so NORTE's link gets a FaltanEnDestino mark for it.
    grupo.QuitarTabla("SUR", "TA_MONEDAS");
    grupo.Enlace("OESTE", "", "", true);
    // A view on ESTE, which must not appear among its catalogue's tables.
    grupo.Sql("ESTE", "CREATE VIEW MA_VISTA AS SELECT * FROM MA_CUENTAS");

    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    LectorMapaGrupo lector = Lector();
    // Reads BASES.TXT into the registered companies, in the list's order.
    const auto registradas = lector.Registradas(global.Util());
    ASSERT_EQ(registradas.size(), 4u);
    EXPECT_EQ(registradas[0].Nombre, "NORTE / (LOCAL)");
    EXPECT_EQ(registradas[0].Clave, "NORTE");  // deciphered

    const MapaGrupo mapa = lector.Leer(registradas);
    EXPECT_TRUE(ui.Historial.empty());  // nothing ever shown
    ASSERT_EQ(mapa.Empresas.size(), 4u);
    const EmpresaMapa& norte = mapa.Empresas[0];
    ASSERT_TRUE(norte.Abierta) << norte.Motivo;
    ASSERT_TRUE(norte.ConfiguracionLeida) << norte.Motivo;
    EXPECT_EQ(norte.Enlace.Empresa, "SUR / (LOCAL)");
    EXPECT_EQ(norte.Enlace.LetrasTipos(), "I U");
    EXPECT_EQ(norte.Grupos(), std::vector<std::string>{"Clientes"});
    EXPECT_EQ(norte.Enlace.Tablas, (std::vector<std::string>{"MA_CUENTAS", "TA_MONEDAS"}));
    EXPECT_EQ(norte.Enlace.Base, "SUR");
    EXPECT_EQ(norte.Enlace.Servidor, "(local)");
    // NORTE's target, SUR, is second in the list.
    EXPECT_EQ(norte.Destino, 1);
    ASSERT_EQ(Clases(norte), std::vector<ClaseMarca>{ClaseMarca::FaltanEnDestino});
    EXPECT_EQ(norte.Marcas[0].Tablas, std::vector<std::string>{"TA_MONEDAS"});

    // The catalogue's tables, not its views.
    const EmpresaMapa& sur = mapa.Empresas[1];
    EXPECT_TRUE(std::binary_search(sur.Tablas.begin(), sur.Tablas.end(), "MA_CUENTAS"));
    EXPECT_FALSE(std::binary_search(sur.Tablas.begin(), sur.Tablas.end(), "TA_MONEDAS"));
    EXPECT_FALSE(sur.HayEnlace());  // no GRP_ keys: no link
    const EmpresaMapa& este = mapa.Empresas[3];
    EXPECT_FALSE(std::binary_search(este.Tablas.begin(), este.Tablas.end(), "MA_VISTA"));

    EXPECT_EQ(mapa.Empresas[2].Estado(), "deshabilitado");
    EXPECT_TRUE(mapa.HayFallas());
}

// One run of each LecturaGrupo test per connection form, each named by the form's Nombre.
INSTANTIATE_TEST_SUITE_P(Motores, LecturaGrupo, ::testing::ValuesIn(pruebas::FormasDeConexion()),
                         [](const auto& info) { return info.param.Nombre; });

TEST(LectorMapaGrupo, EmpresasQueNoAbrenOQueNoTienenConfiguracion) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    // The failed reads are logged, in this test's folder.
    VariableTemporal temp("temp", carpeta.Ruta().c_str()), tmp("tmp", carpeta.Ruta().c_str());
    GrupoMapaPrueba grupo(carpeta.Ruta());
    grupo.Empresa("NORTE");
    grupo.Empresa("RARA");
    grupo.QuitarTabla("RARA", "TA_CONFIGURACION");
    // NORTE links to PERDIDA, which is registered but has no database file, so NORTE should get
    // DestinoSinAbrir.
    grupo.Enlace("NORTE", GrupoMapaPrueba::Nombre("PERDIDA"), "MA_CUENTAS|");
    grupo.Registrar(GrupoMapaPrueba::Nombre("PERDIDA"), "PERDIDA", "(local)");  // no database file
    grupo.Registrar("  ", "BLANCA", "(local)");                                 // no name: not a company
    grupo.Registrar("NORTE OTRA VEZ", "norte", "(LOCAL):1433");                  // the same database again

    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    const MapaGrupo mapa = LectorMapaGrupo(carpeta.Ruta()).LeerGrupo(global.Util());
    EXPECT_TRUE(ui.Historial.empty());
    // Three companies: the blank-named entry is dropped, and the second entry for NORTE's
    // database, differing only in case and port, is not read again.
    ASSERT_EQ(mapa.Empresas.size(), 3u);
    EXPECT_EQ(mapa.Empresas[1].Nombre, "RARA / (LOCAL)");
    EXPECT_EQ(Clases(mapa.Empresas[1]), std::vector<ClaseMarca>{ClaseMarca::ConfiguracionIlegible});
    EXPECT_NE(mapa.Empresas[1].Motivo.find("TA_CONFIGURACION"), std::string::npos) << mapa.Empresas[1].Motivo;
    const EmpresaMapa& perdida = mapa.Empresas[2];
    EXPECT_FALSE(perdida.Abierta);
    EXPECT_FALSE(perdida.Motivo.empty());
    EXPECT_EQ(perdida.Motivo.find("PERDIDA"), std::string::npos) << "the password is the database name here: "
                                                                 << perdida.Motivo;
    EXPECT_EQ(Clases(mapa.Empresas[0]), std::vector<ClaseMarca>{ClaseMarca::DestinoSinAbrir});
    // No database was made for the missing one.
    EXPECT_FALSE(carpeta.Existe("datos/PERDIDA.db"));
}

// Twelve companies, each after the first linking to EMPRESA0, read with five threads. The result
// must still follow BASES.TXT, so Destino is 0 for every company but the first.
TEST(LectorMapaGrupo, ElOrdenDeBasesTxtSeMantieneLeyendoEnParalelo) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    GrupoMapaPrueba grupo(carpeta.Ruta());
    std::vector<std::string> bases;
    for (int i = 0; i < 12; ++i) {
        bases.push_back("EMPRESA" + std::to_string(i));
        grupo.Empresa(bases.back());
        if (i > 0) grupo.Enlace(bases.back(), GrupoMapaPrueba::Nombre(bases[0]), "MA_CUENTAS|");
    }
    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    LectorMapaGrupo lector(carpeta.Ruta());
    // Five threads for twelve companies, so some threads read more than one and finish out of list
    // order.
    lector.Hilos = 5;
    const MapaGrupo mapa = lector.LeerGrupo(global.Util());
    ASSERT_EQ(mapa.Empresas.size(), bases.size());
    for (size_t i = 0; i < bases.size(); ++i) {
        EXPECT_EQ(mapa.Empresas[i].Base, bases[i]);
        EXPECT_TRUE(mapa.Empresas[i].Marcas.empty()) << mapa.Empresas[i].Nombre;
        EXPECT_EQ(mapa.Empresas[i].Destino, i == 0 ? -1 : 0);
    }
}

TEST(LectorMapaGrupo, LaEmpresaEnUsoSinRegistrarSeAgregaPrimero) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    GrupoMapaPrueba grupo(carpeta.Ruta());
    grupo.Empresa("NORTE");
    // BASES.TXT is moved away, not deleted, so that it can be put back for the second half.
    std::filesystem::rename(carpeta.Ruta("BASES.TXT"), carpeta.Ruta("sin-lista"));
    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    LectorMapaGrupo lector(carpeta.Ruta());
    // Without the list: an error, or the session's company alone.
    EXPECT_THROW(lector.Empresas(global.Util()), ErrorEjecucion);
    const EmpresaRegistrada actual{"NORTE / (LOCAL)", "NORTE", "NORTE", "NORTE", "(local)"};
    auto empresas = lector.Empresas(global.Util(), actual);
    ASSERT_EQ(empresas.size(), 1u);
    EXPECT_EQ(empresas[0].Base, "NORTE");

    // With the list, the session's registered company is not repeated.
    std::filesystem::rename(carpeta.Ruta("sin-lista"), carpeta.Ruta("BASES.TXT"));
    grupo.Empresa("SUR");
    // The session's company is matched to the registered SUR despite another display name and
    // lower-case fields, so the list stays at two.
    empresas = lector.Empresas(global.Util(), EmpresaRegistrada{"X", "sur", "SUR", "SUR", "(LOCAL)"});
    ASSERT_EQ(empresas.size(), 2u);
    EXPECT_EQ(empresas[0].Nombre, "NORTE / (LOCAL)");
    // A session company that is not in the list is put first, making three.
    empresas = lector.Empresas(global.Util(), EmpresaRegistrada{"OTRA / (LOCAL)", "OTRA", "u", "c", "(local)"});
    ASSERT_EQ(empresas.size(), 3u);
    EXPECT_EQ(empresas[0].Nombre, "OTRA / (LOCAL)");
}

TEST(LectorMapaGrupo, ServidorComoLoTomaLaConexion) {
    const std::pair<const char*, const char*> casos[] = {
        {"srv01:1500", "srv01,1500"}, {"srv01", "srv01"},           {" SRV\\INST ", "SRV\\INST"},
        {"(local):1433", "(local)"},  {"srv01:abc", "srv01"},        {"#ORCL:1521", "#ORCL"},
    };
    // Per the cases: a numeric port after ':' becomes ",port", and blanks around the name are
    // trimmed. The port is dropped for "(local)", for a non-numeric port, and for a name starting
    // with '#'.
    for (const auto& [servidor, esperado] : casos) EXPECT_EQ(LectorMapaGrupo::ServidorConexion(servidor), esperado);
}

// ---- the writers ----

namespace {

// Names from BASES.TXT and table names from a catalogue with every character
// the formats must escape.
MapaGrupo MapaHostil() {
    MapaGrupo mapa;
    // The first two companies link to each other, forming a cycle. The third has a newline, a tab
    // and a control byte in its name, and no link. The first company's chosen table is in its own
    // catalogue but not in the second's default kTablas, so its link gets FaltanEnDestino.
    mapa.Empresas = {
        Empresa("Norte, \"Casa\" & <Cía>", "Sur; 'B'", {"TA_\"RARA\",<X>&", "MA_CUENTAS"}, {"TA_\"RARA\",<X>&", "MA_CUENTAS"}),
        Empresa("Sur; 'B'", "Norte, \"Casa\" & <Cía>", {"MA_CUENTAS"}),
        Empresa("Línea\nrota\tcon\x01" "control"),
    };
    mapa.Empresas[0].Enlace.Checks = "100001";
    mapa.Empresas[1].Enlace.Tipos = "001";
    mapa.Analizar();
    return mapa;
}

}  // namespace

TEST(EscritoresMapa, CsvSeLeeIgualQueElMapa) {
    const MapaGrupo mapa = MapaHostil();
    const std::string csv = EscritorCsvMapa::Csv(mapa);
    // Every row ends in CR LF, and no bare LF is left outside quotes.
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    const auto filas = LeerCsv(csv);
    // The header plus one row per company. A newline inside a name must stay inside its quoted
    // field rather than start a row.
    ASSERT_EQ(filas.size(), 4u) << csv;
    EXPECT_EQ(filas[0], (std::vector<std::string>{"Empresa", "Base", "Servidor", "Destino", "Estado", "Tipos", "Grupos",
                                                  "Tablas", "TablasElegidas", "Marcas"}));
    EXPECT_EQ(filas[1][0], "Norte, \"Casa\" & <Cía>");
    EXPECT_EQ(filas[1][3], "Sur; 'B'");
    EXPECT_EQ(filas[1][4], "activo");
    EXPECT_EQ(filas[1][5], "I U D");
    EXPECT_EQ(filas[1][6], "Clientes; Tablas");
    // The Tablas column holds the count of chosen tables; TablasElegidas holds the names joined by
    // '|'.
    EXPECT_EQ(filas[1][7], "2");
    EXPECT_EQ(filas[1][8], "TA_\"RARA\",<X>&|MA_CUENTAS");
    // The cycle between the two, from the first one's side, then the missing table.
    EXPECT_EQ(filas[1][9],
              "la base del destino no tiene: TA_\"RARA\",<X>&; ciclo: Norte, \"Casa\" & <Cía> → Sur; 'B' → Norte, "
              "\"Casa\" & <Cía>");
    EXPECT_EQ(filas[2][5], "D");
    EXPECT_EQ(filas[3][0], "Línea\nrota\tcon\x01" "control");
    EXPECT_EQ(filas[3][4], "sin enlace");
    // Ten fields in every row, so no comma, quote or semicolon in a name split a field.
    for (const auto& f : filas) EXPECT_EQ(f.size(), 10u);
    EXPECT_EQ(EscritorCsvMapa::Campo("llano"), "llano");
    // Campo quotes only when needed: a plain value goes out as is, while one holding CR LF is
    // wrapped in quotes.
    EXPECT_EQ(EscritorCsvMapa::Campo("a\r\nb"), "\"a\r\nb\"");
}

TEST(EscritoresMapa, SvgSeLeeComoXmlConCajasYFlechas) {
    const MapaGrupo mapa = MapaHostil();
    const std::string svg = EscritorSvgMapa::Svg(DisposicionMapa::Calcular(mapa, 1));
    NodoXml raiz = LeerXml(svg);
    EXPECT_EQ(raiz.Nombre, "svg");
    EXPECT_EQ(raiz.Atributo("xmlns"), "http://www.w3.org/2000/svg");

    // One group per company box, in company order.
    const auto cajas = raiz.Buscar("g", "empresa");
    ASSERT_EQ(cajas.size(), 3u);
    EXPECT_EQ(cajas[0]->Atributo("data-nombre"), "Norte, \"Casa\" & <Cía>");
    EXPECT_EQ(cajas[0]->Textos()[0], "Norte, \"Casa\" & <Cía>");
    EXPECT_EQ(cajas[1]->Atributo("data-resaltada"), "si");
    EXPECT_EQ(cajas[0]->Atributo("data-resaltada"), "");
    // Control characters never reach the file: line breaks become blanks, others U+FFFD.
    EXPECT_EQ(cajas[2]->Atributo("data-nombre"), "Línea rota con\xEF\xBF\xBD" "control");
    // The raw byte \x01 appears nowhere in the file, not even escaped.
    EXPECT_EQ(svg.find('\x01'), std::string::npos);

    const auto flechas = raiz.Buscar("g", "enlace");
    // Two arrows, because the third company has no link.
    ASSERT_EQ(flechas.size(), 2u);
    EXPECT_EQ(flechas[0]->Atributo("data-origen"), "Norte, \"Casa\" & <Cía>");
    EXPECT_EQ(flechas[0]->Atributo("data-destino"), "Sur; 'B'");
    EXPECT_EQ(flechas[0]->Atributo("data-estado"), "marcada");
    EXPECT_EQ(flechas[0]->Atributo("data-ciclo"), "si");
    EXPECT_EQ(flechas[0]->Buscar("path")[0]->Atributo("stroke"), DisposicionMapa::ColorMarcada);
    const auto etiqueta = flechas[0]->Textos();
    // The label's three lines are the types with the table count, the failure text, and "ciclo"
    // for a link inside a cycle.
    ASSERT_EQ(etiqueta.size(), 3u);
    EXPECT_EQ(etiqueta[0], "I U D · 2 tablas");
    EXPECT_EQ(etiqueta[1], "la base del destino no tiene: TA_\"RARA\",<X>&");
    EXPECT_EQ(etiqueta[2], "ciclo");
    EXPECT_EQ(flechas[1]->Atributo("data-estado"), "activa");
    // One table gives the singular "tabla".
    EXPECT_EQ(flechas[1]->Textos()[0], "D · 1 tabla");

    const auto marcas = raiz.Buscar("g", "marcas");
    ASSERT_EQ(marcas.size(), 1u);
    const auto lineas = marcas[0]->Textos();
    ASSERT_EQ(lineas.size(), 4u);  // the title, the missing table, the cycle from each side
    EXPECT_EQ(lineas[1], "Norte, \"Casa\" & <Cía> → Sur; 'B': la base del destino no tiene: TA_\"RARA\",<X>&");
}

TEST(EscritoresMapa, TextoEnColumnasUnaLineaPorEmpresa) {
    const std::string texto = EscritorTextoMapa::Texto(MapaHostil());
    std::vector<std::string> lineas;
    std::stringstream s(texto);
    for (std::string l; std::getline(s, l);) lineas.push_back(l);
    ASSERT_EQ(lineas.size(), 5u) << texto;  // header, three companies, counts
    EXPECT_EQ(lineas[0].rfind("EMPRESA", 0), 0u);
    // DESTINO starts at the same character in every row, whatever the bytes.
    const size_t columna = Utf8::Longitud(lineas[0].substr(0, lineas[0].find("DESTINO")));
    EXPECT_EQ(Utf8::Longitud(lineas[1].substr(0, lineas[1].find("Sur; 'B'"))), columna);
    // The newline, the tab and \x01 each become one blank in the text listing.
    EXPECT_EQ(lineas[3].rfind("Línea rota con control", 0), 0u);
    EXPECT_NE(lineas[1].find("Clientes, Tablas"), std::string::npos);
    // Two active links, and one company with failures: the first, whose target lacks a table.
    EXPECT_EQ(lineas[4], "Empresas: 3. Enlaces activos: 2, deshabilitados: 0. Con fallas: 1.");
    // An empty map prints only this line.
    EXPECT_EQ(EscritorTextoMapa::Texto(MapaGrupo{}), "No hay empresas registradas en BASES.TXT\n");
}

// ---- the layout ----

namespace {

// Company i links to company (i+1) mod n. The names vary in length through i mod 3 trailing X's,
// so the boxes differ in width.
MapaGrupo MapaDe(size_t n) {
    // Every company links to the next, the last to the first (both ways for two).
    MapaGrupo mapa;
    for (size_t i = 0; i < n; ++i)
        mapa.Empresas.push_back(
            Empresa("EMPRESA NUMERO " + std::to_string(i) + " / SERVIDOR" + std::string(i % 3, 'X'),
                    n > 1 ? "EMPRESA NUMERO " + std::to_string((i + 1) % n) + " / SERVIDOR" +
                                std::string(((i + 1) % n) % 3, 'X')
                          : std::string(),
                    {"MA_CUENTAS"}));
    // With more than two companies, the first is pointed at an unregistered name. This adds one
    // box for it and breaks the ring.
    if (n > 2) mapa.Empresas[0].Enlace.Empresa = "DESCONOCIDA";
    mapa.Analizar();
    return mapa;
}

// Gives the distance from p to the box's border. Outside the box, it is the Euclidean distance to
// the rectangle; inside, the distance to the nearest side. For a box at (0,0) of 100 by 50,
// p=(110,60) gives dx=dy=10, so about 14.14, and p=(10,20) gives min(10,90,20,30)=10.
double DistanciaABorde(const CajaMapa& c, PuntoMapa p) {
    const double dx = std::max({c.X - p.X, 0.0, p.X - (c.X + c.Ancho)});
    const double dy = std::max({c.Y - p.Y, 0.0, p.Y - (c.Y + c.Alto)});
    const bool dentro = dx == 0 && dy == 0;
    if (!dentro) return std::hypot(dx, dy);
    return std::min({p.X - c.X, c.X + c.Ancho - p.X, p.Y - c.Y, c.Y + c.Alto - p.Y});
}

}  // namespace

TEST(DisposicionMapa, CajasSinSolaparYFlechasDeBordeABorde) {
    for (size_t n : {1u, 2u, 3u, 7u, 50u}) {
        SCOPED_TRACE(n);
        const MapaGrupo mapa = MapaDe(n);
        const DisposicionMapa d = DisposicionMapa::Calcular(mapa);
        // One box per company plus one per unregistered target.
        ASSERT_EQ(d.Cajas.size(), n + mapa.NoRegistradas.size());
        for (size_t i = 0; i < d.Cajas.size(); ++i) {
            const CajaMapa& a = d.Cajas[i];
            EXPECT_GE(a.X, 0);
            EXPECT_GE(a.Y, 0);
            EXPECT_LE(a.X + a.Ancho, d.Ancho);
            EXPECT_LE(a.Y + a.Alto, d.Alto);
            for (size_t j = i + 1; j < d.Cajas.size(); ++j) {
                const CajaMapa& b = d.Cajas[j];
                // Strict comparisons, so boxes that only touch at an edge do not count as
                // overlapping.
                const bool solapan = a.X < b.X + b.Ancho && b.X < a.X + a.Ancho && a.Y < b.Y + b.Alto && b.Y < a.Y + a.Alto;
                EXPECT_FALSE(solapan) << i << " " << j;
            }
        }
        size_t enlaces = 0;
        for (const auto& e : mapa.Empresas) enlaces += e.HayEnlace() ? 1 : 0;
        // One arrow per company with a link, including the one to the unregistered box.
        ASSERT_EQ(d.Flechas.size(), enlaces);
        for (const FlechaMapa& f : d.Flechas) {
            const CajaMapa& o = d.Cajas[static_cast<size_t>(f.Origen)];
            const CajaMapa& t = d.Cajas[static_cast<size_t>(f.Destino)];
            // Each arrow starts and ends within 4 units of its boxes' borders, inside or out.
            EXPECT_LT(DistanciaABorde(o, f.Inicio), 4.0);
            EXPECT_LT(DistanciaABorde(t, f.Fin), 4.0);
            EXPECT_EQ(f.Punta[0].X, f.Fin.X);
            EXPECT_GE(f.Etiqueta.X, 0);
            EXPECT_LE(f.Etiqueta.Y, d.Alto);
        }
        // The same map, the same picture.
        EXPECT_EQ(EscritorSvgMapa::Svg(d), EscritorSvgMapa::Svg(DisposicionMapa::Calcular(mapa)));
    }
}

TEST(DisposicionMapa, EnlacesEnAmbosSentidosYHaciaSiMisma) {
    MapaGrupo mapa;
    mapa.Empresas = {Empresa("A", "B"), Empresa("B", "A"), Empresa("C", "C")};
    mapa.Analizar();
    const DisposicionMapa d = DisposicionMapa::Calcular(mapa);
    ASSERT_EQ(d.Flechas.size(), 3u);
    // The arrows follow the companies' order: A to B, B to A, then C to itself.
    const FlechaMapa &ab = d.Flechas[0], &ba = d.Flechas[1], &cc = d.Flechas[2];
    // Two parallel arrows, not one drawn over the other.
    const double separacion = std::hypot((ab.Inicio.X + ab.Fin.X) / 2 - (ba.Inicio.X + ba.Fin.X) / 2,
                                         (ab.Inicio.Y + ab.Fin.Y) / 2 - (ba.Inicio.Y + ba.Fin.Y) / 2);
    // Compares the midpoints of the two opposite arrows and their labels: both must be more than
    // 10 units apart.
    EXPECT_GT(separacion, 10);
    EXPECT_GT(std::hypot(ab.Etiqueta.X - ba.Etiqueta.X, ab.Etiqueta.Y - ba.Etiqueta.Y), 10);
    // The loop leaves and comes back to the top of its own box.
    const CajaMapa& c = d.Cajas[2];
    EXPECT_EQ(cc.Origen, cc.Destino);
    EXPECT_LT(cc.Inicio.Y, c.Y);
    EXPECT_LT(cc.Fin.Y, c.Y);
    EXPECT_LT(cc.Control1.Y, c.Y - 40);
    // The self-link is drawn as a marked arrow, as for any link with a failure mark.
    EXPECT_EQ(cc.Estilo, EstiloFlecha::Marcada);
}

// ---- the command's options ----

TEST(ComandoMapaGrupo, Opciones) {
    struct Caso {
        std::vector<std::string> args;
        bool valido;
        FormatoMapa formato;
        std::string salida;
    };
    // Options are accepted as "--opt value" or "--opt=value", splitting at the first '=' only,
    // hence "x=y.csv". The format must be written in lower case. A missing or empty value, a
    // repeated option, an unknown option, or a value given to --help is refused.
    const Caso casos[] = {
        {{"--mapa-grupo"}, true, FormatoMapa::Texto, ""},
        {{"--mapa-grupo", "--formato", "csv"}, true, FormatoMapa::Csv, ""},
        {{"--mapa-grupo", "--formato=svg", "--salida", "m.svg"}, true, FormatoMapa::Svg, "m.svg"},
        {{"--mapa-grupo", "--salida=x=y.csv", "--formato", "texto"}, true, FormatoMapa::Texto, "x=y.csv"},
        {{"--mapa-grupo", "--formato", "SVG"}, false, {}, ""},
        {{"--mapa-grupo", "--formato", "png"}, false, {}, ""},
        {{"--mapa-grupo", "--formato"}, false, {}, ""},
        {{"--mapa-grupo", "--salida"}, false, {}, ""},
        {{"--mapa-grupo", "--salida="}, false, {}, ""},
        {{"--mapa-grupo", "--formato", "csv", "--formato", "svg"}, false, {}, ""},
        {{"--mapa-grupo", "--parametros", "x"}, false, {}, ""},
        {{"--mapa-grupo", "--help=1"}, false, {}, ""},
    };
    for (const Caso& c : casos) {
        std::string error;
        auto o = ComandoMapaGrupo::Leer(c.args, error);
        // Each case is traced by its last argument.
        SCOPED_TRACE(c.args.back());
        ASSERT_EQ(o.has_value(), c.valido) << error;
        if (!c.valido) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->Formato, c.formato);
        EXPECT_EQ(o->Salida, c.salida);
    }
    std::ostringstream salida, errores;
    // A bad option returns 2, writes nothing to salida, and starts the error with the message
    // shown.
    EXPECT_EQ(ComandoMapaGrupo::Correr({"--mapa-grupo", "--formato", "x"}, "/nonexistent/", salida, errores), 2);
    EXPECT_EQ(salida.str(), "");
    EXPECT_EQ(errores.str().rfind("Formato desconocido: x", 0), 0u);
    // -h returns 0 and prints the usage alone, because the call before it wrote nothing to salida.
    EXPECT_EQ(ComandoMapaGrupo::Correr({"--mapa-grupo", "-h"}, "/nonexistent/", salida, errores), 0);
    EXPECT_EQ(salida.str(), ComandoMapaGrupo::Uso());
}

// ---- the demo group's links ----

TEST(CreadorEmpresa, EnlacesDelGrupoDemoUnaSolaVez) {
    VariableTemporal sinAjustes("HOLDARA_AJUSTES", nullptr);
    CarpetaPrueba carpeta;
    InterfazPrueba ui;
    Aplicacion app(ui, carpeta.Ruta());
    ModGlobal global(app);
    CreadorEmpresa creador(global);
    // The demo group's companies are created first; CrearEnlacesDemo then writes the links and
    // returns the companies it wrote them to.
    creador.CrearGrupoDemo();
    EXPECT_EQ(creador.CrearEnlacesDemo(), (std::vector<std::string>{"DEMO_NORTE", "DEMO_CENTRO", "DEMO_SUR"}));

    MapaGrupo mapa = LectorMapaGrupo(carpeta.Ruta()).LeerGrupo(global.Util());
    ASSERT_EQ(mapa.Empresas.size(), 3u);
    const EmpresaMapa &norte = mapa.Empresas[0], &centro = mapa.Empresas[1], &sur = mapa.Empresas[2];
    // DEMO_NORTE links to DEMO_CENTRO, DEMO_CENTRO links to DEMO_SUR, and DEMO_SUR's link is
    // switched off.
    EXPECT_EQ(norte.Destino, 1);
    EXPECT_TRUE(norte.Marcas.empty());
    EXPECT_EQ(norte.Grupos(), (std::vector<std::string>{"Clientes", "Artículos"}));
    EXPECT_EQ(centro.Destino, 2);
    ASSERT_EQ(Clases(centro), std::vector<ClaseMarca>{ClaseMarca::FaltanEnDestino});
    EXPECT_EQ(centro.Marcas[0].Tablas, std::vector<std::string>{"TA_PERCEPCIONES"});
    EXPECT_EQ(sur.Estado(), "deshabilitado");
    EXPECT_TRUE(ui.Historial.empty());

    // A second run keeps what the companies have, changed or not.
    GrupoMapaPrueba(carpeta.Ruta()).Sql("DEMO_NORTE", "UPDATE TA_CONFIGURACION SET Valor = '100' WHERE Clave = 'GRP_TIPOS'");
    GrupoMapaPrueba(carpeta.Ruta()).Sql("DEMO_SUR", "DELETE FROM TA_CONFIGURACION WHERE Clave LIKE 'GRP%' AND Clave <> 'GRP_CHECKS'");
    // The second run writes nothing, so both changes must survive it.
    EXPECT_TRUE(creador.CrearEnlacesDemo().empty());
    mapa = LectorMapaGrupo(carpeta.Ruta()).LeerGrupo(global.Util());
    EXPECT_EQ(mapa.Empresas[0].Enlace.LetrasTipos(), "I");
    // With its GRP_ keys gone but GRP_CHECKS left, SUR reads as having no link.
    EXPECT_EQ(mapa.Empresas[2].Estado(), "sin enlace");
}
