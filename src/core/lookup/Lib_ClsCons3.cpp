/*
 * The lookup engine. The constructor reads its settings from the configuration store, and each
 * read runs as a silent step, so a key that cannot be read becomes empty text. ConsultaSearch
 * first builds the statement through ArmarSentencia. It then fills either the tree form or the
 * list form from the engine's fields, shows it through the UI, and copies the form's outputs
 * (Valores, Cantidades, ValorDevuelto) back into the engine. Opciones drives the list form with no
 * statement, for the three pickers. PrepararConsultas points the engine at the definition file,
 * and DefinirConsultas writes the standard records to that file when it is missing.
 */
#include "lookup/Lib_ClsCons3.h"

#include <algorithm>

#include "comun/Procedimiento.h"
#include "comun/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Recordset.h"
#include "db/sql/SegmentosSql.h"
#include "lookup/DefinicionConsulta.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/ModGlobal.h"
#include "util/Archivos.h"
#include "util/Cp1252.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "Año" is 4 bytes
// but 3 characters, because the second byte of 'ñ' is a continuation byte.
size_t Caracteres(std::string_view texto) {
    size_t n = 0;
    for (char c : texto)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Lib_ClsCons3::Lib_ClsCons3(ModGlobal& global) : g_(global) {
    AlmacenConfiguracion almacen(g_);
    // A failing read leaves v empty and does not stop the constructor.
    auto leer = [&](const char* clave) {
        std::string v;
        EjecutarPaso(Politica::Silenciosa, {}, [&] { v = almacen.Cfg(clave); });
        return v;
    };
    // Empty text becomes the integer 0. Any other text is kept as text, and the list form later
    // turns it into a colour number when it reads rows.
    auto nivel = [&](const char* clave) -> Valor {
        std::string v = leer(clave);
        if (v.empty()) return int64_t{0};
        return v;
    };
    MuestraStock = leer("MostrarStockenConsultas");
    StkNivel1 = nivel("Stk_Nivel1");
    StkNivel2 = nivel("Stk_Nivel2");
    StkNivel3 = nivel("Stk_Nivel3");
    StkNivel4 = nivel("Stk_Nivel4");
    // Only "SI", in any letter case, turns the contains-search on. A missing or unreadable key
    // leaves it off.
    usaLike_ = U::IgualesSinMayusculas(leer("UsaConsultaLike"), "SI");
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

// Copies the UI's measures into the form. OrdenTexto is set only when the UI gives one; otherwise
// the form sorts by its default keys.
void Lib_ClsCons3::Medir(Lib_FrmCons3& frm) const {
    MedidasConsulta m = g_.App().Ui().MedidasListaConsulta();
    frm.AnchoCaracter = m.AnchoCaracter;
    frm.AnchoPantalla = m.AnchoPantalla;
    frm.SeparadorDecimal = m.SeparadorDecimal;
    if (m.OrdenTexto) frm.OrdenTexto = m.OrdenTexto;
}

// Packs the arguments and the engine's definition-file settings into one request. The actual
// building happens in ArmarSentenciaConsulta.
SentenciaConsulta Lib_ClsCons3::ArmarSentencia(const std::string& sql, std::string& CampoBusqueda,
                                               std::string& Where, const std::string& SentenciaOpcional) {
    PeticionConsulta p;
    p.sql = sql;
    p.CampoBusqueda = CampoBusqueda;
    p.Where = Where;
    p.SentenciaOpcional = SentenciaOpcional;
    p.UsarMascaras = gUsarMascarasConsultas;
    p.RutaMascaras = gRutaMascaraConsultas;
    std::string top;
    EjecutarPaso(Politica::Silenciosa, {}, [&] { top = AlmacenConfiguracion(g_).Cfg("TopConsArt"); });
    p.Top = TopConsultas(top);

    // The automatic definition reads the table's fields from its first row.
    CamposDeTabla campos = [this](const std::string& tabla) {
        std::vector<std::string> nombres;
        Recordset rs;
        EjecutarPaso(Politica::Silenciosa, {}, [&] {
            // With "top 1", a single row is fetched; only the recordset's field list is used, so
            // the names come out even for an empty table.
            std::string sentencia = "select top 1 * from " + tabla;
            g_.DB().AbrirRecordset(sentencia, rs, nullptr, adOpenForwardOnly, adLockReadOnly, -1, true);
            // A statement that failed leaves the recordset closed, and the table then gives no
            // field names.
            if (rs.State() == adStateClosed) return;
            for (auto& f : rs.Fields()) nombres.push_back(f.Name());
        });
        // Closing runs as a separate silent step, so it is still attempted when opening failed.
        EjecutarPaso(Politica::Silenciosa, {}, [&] { g_.DB().CierraRecordset(rs); });
        return nombres;
    };
    SentenciaConsulta r;
    // If the build fails, r stays default-constructed.
    EjecutarPaso(Politica::Silenciosa, {}, [&] { r = ArmarSentenciaConsulta(p, campos); });
    // The build may choose CampoBusqueda or bracket Where. Both are handed back to the caller's
    // variables even when the build failed.
    CampoBusqueda = p.CampoBusqueda;
    Where = p.Where;
    return r;
}

void Lib_ClsCons3::ConsultaSearch(const std::string& sql, std::optional<std::vector<std::string>>& CmpsDevueltos,
                                  const std::string& Clave, std::string& CampoBusqueda, std::string& Where,
                                  const std::string& SentenciaOpcional, bool TreeView,
                                  const std::string& ValoresDefault) {
    SentenciaConsulta s = ArmarSentencia(sql, CampoBusqueda, Where, SentenciaOpcional);
    // This return comes before the clean-up at the end, so the caller's CmpsDevueltos and the
    // engine's outputs keep their earlier values.
    if (s.SinConfigurar) {
        g_.App().Ui().MsgBox("Debe configurar la consulta para esta tabla", Estilo::Informacion, "Aviso al operador");
        return;
    }

    // Set only in the list branch; the final clean-up unloads a form only when one was made here.
    std::unique_ptr<Lib_FrmCons3> frm;
    if (TreeView) {
        // The tree form, handed the engine's return-column name (empty text,
        // so an accepted tree returns nothing unless a caller names one).
        Lib_FrmCons3Tree arbol(g_);
        Procedimiento(Politica::Silenciosa)
            .Paso([&] {
                arbol.sql = s.Sentencia;
                arbol.CampoDevuelto = campoDevuelto_;
                arbol.CheckBoxes = Checks;
            })
            .Paso([&] { Valores.reset(); })
            .Paso([&] { arbol.Form_Load(); })
            .Paso([&] { g_.App().Ui().MostrarConsultaArbol(arbol); })
            .Paso([&] {
                // These copies run only after the form was shown. If an earlier step failed,
                // Valores stays released by the reset before the load.
                ValorDevuelto = arbol.ValorDevuelto;
                Valores = arbol.Valores;
                Checks = false;
            })
            .Ejecutar();
        // Checks is reset both inside and after the steps, so the next lookup starts without ticks
        // even when a step failed.
        Checks = false;
        EjecutarPaso(Politica::Silenciosa, {}, [&] { arbol.Form_Unload(); });
    } else {
        frm = std::make_unique<Lib_FrmCons3>(g_);
        Procedimiento(Politica::Silenciosa)
            .Paso([&] { Medir(*frm); })
            .Paso([&] {
                frm->StkNivel1 = StkNivel1;
                frm->StkNivel2 = StkNivel2;
                frm->StkNivel3 = StkNivel3;
                frm->StkNivel4 = StkNivel4;
                frm->MuestraStock = MuestraStock;
                frm->CfgUsaConsultaLIKE = usaLike_;
                // The form sorts the list itself only when the statement's code has no ORDER BY of
                // its own.
                frm->OrdenarPorLwv = !textosql::ContieneEnCodigo(s.Sentencia, "ORDER BY");
                frm->FiltroInicial = Clave;
                frm->CampoBusqueda = CampoBusqueda;
                // The engine's connection text is taken from the database object the first time it
                // is empty, then handed to every form.
                if (gConnString.empty()) gConnString = g_.DB().gConnString;
                frm->sql = s.Sentencia;
                frm->gConnString = gConnString;
                frm->CampoDevuelto.clear();
                frm->CheckBoxes = Checks;
                frm->UsaCantidades = UsaCantidades;
                frm->ValoresDefault = ValoresDefault;
            })
            .Paso([&] {
                // Outputs are released before the load. If a later step fails, the engine's
                // outputs stay released; the form's Form_Load makes its own empty lists.
                Valores.reset();
                Cantidades.reset();
                frm->CmpsDevueltos = CmpsDevueltos;
                frm->Valores.reset();
                frm->Cantidades.reset();
            })
            .Paso([&] {
                frm->Form_Load();
                // With Checks set, every tick the load set from ValoresDefault is cleared before
                // the list is shown.
                if (Checks) frm->QuitarMarcas();
            })
            .Paso([&] { g_.App().Ui().MostrarConsulta(*frm); })
            .Paso([&] {
                // Valores comes back released when the operator cancelled (cmdCancelar_Click
                // resets it) and filled when the operator accepted.
                Checks = false;
                Valores = frm->Valores;
                Cantidades = frm->Cantidades;
                ValorDevuelto = frm->ValorDevuelto;
                frm->CampoDevuelto.clear();
            })
            .Ejecutar();
        Checks = false;
    }

    // Clean-up: the caller's list emptied and released, the form unloaded.
    if (CmpsDevueltos) CmpsDevueltos->clear();
    // Releasing the list after emptying it leaves the caller's optional empty (nullopt) for the
    // next call.
    CmpsDevueltos.reset();
    // Only the list form is unloaded here; the tree form was unloaded in its own branch.
    if (frm) {
        frm->Valores.reset();
        frm->Cantidades.reset();
        frm->Form_Unload();
    }
}

// Shows the given texts as one column titled Titulo, with no statement behind it. The window
// widens with the longest text, up to the screen's width.
std::string Lib_ClsCons3::Opciones(Picker clase, const std::string& Titulo, const std::vector<std::string>& filas) {
    Lib_FrmCons3 frm(g_);
    std::string resultado;
    // The width starts from the title's character count, so the title is never cut even when every
    // row is shorter.
    size_t largo = Caracteres(Titulo);
    const bool marcas = clase == Picker::Checks;
    Procedimiento(Politica::Silenciosa)
        .Paso([&] { Medir(frm); })
        .Paso([&] { frm.Form_Load(); })
        .Paso([&] {
            frm.Caption = Titulo;
            frm.NuevaBusquedaVisible = false;
            frm.OrdenarPorLwv = true;
            frm.sql.clear();
            frm.gConnString.clear();
            // Naming the only column as the returned one lets cmdAceptar_Click find it by its
            // title (IndiceColumna gives 1) and return the chosen row's text.
            frm.CampoDevuelto = Titulo;
            frm.CheckBoxes = marcas;
            frm.ListaConMarcas = marcas;
            // The single search box spans the whole list.
            frm.Cajas[0].Ancho = frm.Geo.Lista.Ancho;
            frm.QuitarColumnas();
            frm.AgregarColumna(Titulo, frm.Geo.Lista.Ancho);
        })
        .Paso([&] {
            for (const auto& f : filas) {
                if (marcas) {
                    // For example, "1Rojo" adds "Rojo" ticked and "0Azul" adds "Azul" unticked. An
                    // empty option adds an empty, unticked row.
                    std::string texto = f.empty() ? std::string() : f.substr(1);
                    frm.AgregarFila(texto, !f.empty() && f.front() == '1');
                    largo = std::max(largo, Caracteres(texto));
                } else {
                    frm.AgregarFila(f);
                    largo = std::max(largo, Caracteres(f));
                }
            }
        })
        .Paso([&] {
            // Each character gets 120 width units, so a longest text of 30 characters asks for
            // 3600, capped at the screen width.
            double ancho = 120.0 * static_cast<double>(largo);
            if (ancho >= frm.AnchoPantalla) ancho = frm.AnchoPantalla;
            frm.Form_Resize(ancho, frm.Geo.AltoVentana);
        })
        .Paso([&] { g_.App().Ui().MostrarConsulta(frm); })
        .Paso([&] {
            // The Checks picker returns its ticked texts through Valores. The other two pickers
            // return the chosen row's text.
            if (marcas) Valores = frm.Valores;
            else resultado = ValorATexto(frm.ValorDevuelto);
        })
        .Paso([&] { frm.Form_Unload(); })
        .Ejecutar();
    // Stays empty for the Checks picker, and also when any step failed.
    return resultado;
}

std::string Lib_ClsCons3::MenuOpciones(const std::string& Titulo, const std::vector<std::string>& Opc) {
    // With fewer than two options the list is shown empty, so a single option is never offered.
    return Opciones(Picker::Menu, Titulo, Opc.size() > 1 ? Opc : std::vector<std::string>{});
}

std::string Lib_ClsCons3::CheckOpciones(const std::string& Titulo, const std::optional<std::vector<std::string>>&,
                                        const std::vector<std::string>& Opc) {
    // The picker's text result is dropped; the ticked texts are read from Valores.
    Opciones(Picker::Checks, Titulo, Opc.size() > 1 ? Opc : std::vector<std::string>{});
    return {};
}

std::string Lib_ClsCons3::ConsultaDesdeArchivo(const std::string& Titulo, const std::string& QueArchivo,
                                               const std::string&) {
    // A missing file is reported to the operator and gives empty text, without showing the list.
    if (!ExisteArchivo(QueArchivo)) {
        g_.App().Ui().MsgBox("No existe el archivo " + QueArchivo + " que desea consultar consulta ",
                             Estilo::SoloAceptar);
        return {};
    }
    std::vector<std::string> lineas;
    EjecutarPaso(Politica::Silenciosa, {}, [&] {
        std::string ruta = QueArchivo;
        // Quotes are stripped from the path only for the reading; the existence check above used
        // the path as given.
        ruta.erase(std::remove(ruta.begin(), ruta.end(), '"'), ruta.end());
        auto datos = Archivos::LeerTodo(ruta);
        // An unreadable file leaves no lines, and the picker still shows, with an empty list.
        if (!datos) return;
        std::string texto = Cp1252::AUtf8(*datos);
        std::string_view resto(texto);
        // Splits on LF and drops a CR before it. A last line without LF is kept, and a final LF
        // adds no empty row. For example, "a\r\nb\n" gives "a" and "b"; empty lines in the middle
        // stay as empty rows.
        while (!resto.empty()) {
            size_t fin = resto.find('\n');
            std::string_view linea = resto.substr(0, fin);
            resto.remove_prefix(fin == std::string_view::npos ? resto.size() : fin + 1);
            if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
            lineas.emplace_back(linea);
        }
    });
    return Opciones(Picker::Archivo, Titulo, lineas);
}

// Titulo and Columnas are trimmed, Tabla is taken as stored, and Filtro is left blank.
void DefinirConsultas(ModGlobal& g) {
    const std::string ruta = g.Consultas().gRutaMascaraConsultas;
    std::vector<DefinicionConsulta> registros;
    for (const auto& d : DefinicionesEstandar()) {
        DefinicionConsulta r;
        r.Titulo = U::Recortar(d.Titulo);
        r.Tabla = d.Tabla;
        r.Columnas = U::Recortar(d.Columnas);
        r.Filtro.clear();
        registros.push_back(std::move(r));
    }
    // A failure throws ErrorEjecucion out of here, to the step in PrepararConsultas that offers to
    // try again.
    ArchivoConsultas::AnexarTodas(ruta, registros);
}

void PrepararConsultas(ModGlobal& g, const std::string& carpetaPrograma) {
    Lib_ClsCons3& motor = g.Consultas();
    motor.gConnString = g.DB().gConnString;
    motor.gUsarMascarasConsultas = true;
    // The definition file is matched in the program folder whatever the letter case of its name,
    // so an existing file under another casing is used rather than a second one being made.
    motor.gRutaMascaraConsultas = Archivos::ResolverSinMayusculas(U::NormalizarRuta(carpetaPrograma) + "consultas.qlr");
    // A folder where the file cannot be written is told to the operator with
    // its cause (4 tries again); the start goes on without the file.
    if (!ExisteArchivo(motor.gRutaMascaraConsultas))
        EjecutarPaso(Politica::ReintentarIgnorar, DialogoG(g.App(), "DefinirConsultas"), [&] { DefinirConsultas(g); });
}

}  // namespace holdara
