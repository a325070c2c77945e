/*
 * Renders one ComparacionEmpresas as a single string, as text, CSV or JSON. Each table's counts,
 * notes and examples come from the same ComparacionTabla fields in all three forms, and Notas and
 * TextoEjemplo are shared so the notes and examples read alike. A table whose Resultado is SinLeer
 * has no counts: they are blank in text and CSV and null in JSON. Escribir picks the writer, and
 * any format other than Csv or Json gets the text form.
 */
#include "comparar/EscritorComparacion.h"

#include <cstdio>
#include <vector>

#include "mapa/EscritorCsvMapa.h"

namespace holdara {

namespace {

// The separator goes only between items, so an empty list gives "" and a single item gives itself.
std::string Unir(const std::vector<std::string>& v, const char* separador) {
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) r += (i ? separador : "") + v[i];
    return r;
}

// All examples of one kind go into a single CSV cell, each in TextoEjemplo form and separated by
// "; ".
std::string Ejemplos(const std::vector<EjemploFila>& v) {
    std::vector<std::string> r;
    for (const auto& e : v) r.push_back(EscritorComparacion::TextoEjemplo(e));
    return Unir(r, "; ");
}

// Each field goes through EscritorCsvMapa::Campo, which does the quoting, and every row ends in
// CRLF.
std::string FilaCsv(const std::vector<std::string>& campos) {
    std::string r;
    for (size_t i = 0; i < campos.size(); ++i) r += (i ? "," : "") + EscritorCsvMapa::Campo(campos[i]);
    return r + "\r\n";
}

std::string JsonTexto(std::string_view s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    r += buf;
                } else {
                    r += static_cast<char>(c);
                }
        }
    }
    return r + "\"";
}

std::string JsonLista(const std::vector<std::string>& v) {
    std::string r = "[";
    for (size_t i = 0; i < v.size(); ++i) r += (i ? ", " : "") + JsonTexto(v[i]);
    return r + "]";
}

std::string Relleno(std::string texto, size_t ancho) {
    // Width in characters, not bytes (UTF-8 names).
    size_t caracteres = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). Example: "Año" is 4
    // bytes but 3 characters, so padding it to 5 adds 2 spaces.
    for (unsigned char c : texto) caracteres += (c & 0xC0) != 0x80;
    if (caracteres < ancho) texto.append(ancho - caracteres, ' ');
    return texto;
}

}  // namespace

std::string EscritorComparacion::TextoEjemplo(const EjemploFila& e) {
    return e.Columnas.empty() ? e.Clave : e.Clave + " (" + Unir(e.Columnas, ", ") + ")";
}

std::string EscritorComparacion::Notas(const ComparacionTabla& t) {
    // Starts from the table's Motivo and adds each further note after "; " only when something is
    // already there, so a table with no notes gives "".
    std::string r = t.Motivo;
    auto agregar = [&](const std::string& s) { r += (r.empty() ? "" : "; ") + s; };
    if (!t.SoloColumnasOrigen.empty()) agregar("columnas solo en la empresa: " + Unir(t.SoloColumnasOrigen, ", "));
    if (!t.SoloColumnasDestino.empty()) agregar("columnas solo en el destino: " + Unir(t.SoloColumnasDestino, ", "));
    // An unread table gets no note on method; a read table that was compared without a key says
    // so.
    if (t.Resultado != ComparacionTabla::Estado::SinLeer && !t.PorClave()) agregar("comparada como conjunto de filas");
    return r;
}

std::string EscritorComparacion::Texto(const ComparacionEmpresas& c) {
    std::string r = "Empresa: " + c.Origen + "\nDestino: " + c.Destino + "\n";
    if (c.Exacto) r += "Textos comparados exactamente\n";
    r += "\n";
    // The name column is at least as wide as its header "Tabla" (5) and grows to fit the longest
    // name.
    size_t ancho = 5;
    for (const auto& t : c.Tablas) ancho = std::max(ancho, t.Nombre.size());
    r += Relleno("Tabla", ancho) + "  " + Relleno("Estado", 20) + "  Solo empresa  Solo destino  Distintas  Iguales\n";
    for (const auto& t : c.Tablas) {
        char cuentas[96] = "";
        // Unread tables leave the counts empty, so their line holds only the name and the state.
        if (t.Resultado != ComparacionTabla::Estado::SinLeer)
            std::snprintf(cuentas, sizeof cuentas, "%12lld  %12lld  %9lld  %7lld", static_cast<long long>(t.SoloOrigen),
                          static_cast<long long>(t.SoloDestino), static_cast<long long>(t.Distintas),
                          static_cast<long long>(t.Iguales));
        // Padding the state can leave trailing spaces; they are trimmed right after.
        std::string linea = Relleno(t.Nombre, ancho) + "  " + Relleno(t.TextoEstado(), 20) + "  " + cuentas;
        while (!linea.empty() && linea.back() == ' ') linea.pop_back();
        r += linea + "\n";
        if (const std::string notas = Notas(t); !notas.empty()) r += "    " + notas + "\n";
        // A kind of example gets a heading only when it has entries, and then one indented example
        // per line under it.
        auto lista = [&](const char* titulo, const std::vector<EjemploFila>& v) {
            if (v.empty()) return;
            r += std::string("    ") + titulo + ":\n";
            for (const auto& e : v) r += "      " + TextoEjemplo(e) + "\n";
        };
        lista("solo en la empresa", t.EjemplosSoloOrigen);
        lista("solo en el destino", t.EjemplosSoloDestino);
        lista("distintas", t.EjemplosDistintas);
    }
    if (c.Cancelada) r += "\nComparación cancelada: faltan tablas.\n";
    r += c.TodoIgual() ? "\nTodas las tablas coinciden.\n" : "\nHay diferencias.\n";
    return r;
}

std::string EscritorComparacion::Csv(const ComparacionEmpresas& c) {
    // The header names are fixed, and one row per table follows in the order of c.Tablas.
    std::string r = FilaCsv({"Tabla", "Estado", "Clave", "SoloEmpresa", "SoloDestino", "Distintas", "Iguales", "Notas",
                             "EjemplosSoloEmpresa", "EjemplosSoloDestino", "EjemplosDistintas"});
    for (const auto& t : c.Tablas) {
        const bool leida = t.Resultado != ComparacionTabla::Estado::SinLeer;
        // Counts of unread tables become empty cells rather than 0.
        auto n = [&](int64_t x) { return leida ? std::to_string(x) : std::string(); };
        // The key columns are joined with "|" into one cell.
        r += FilaCsv({t.Nombre, t.TextoEstado(), Unir(t.Clave, "|"), n(t.SoloOrigen), n(t.SoloDestino), n(t.Distintas),
                      n(t.Iguales), Notas(t), Ejemplos(t.EjemplosSoloOrigen), Ejemplos(t.EjemplosSoloDestino),
                      Ejemplos(t.EjemplosDistintas)});
    }
    return r;
}

std::string EscritorComparacion::Json(const ComparacionEmpresas& c) {
    std::string r = "{\n  \"empresa\": " + JsonTexto(c.Origen) + ",\n  \"destino\": " + JsonTexto(c.Destino) +
                    ",\n  \"exacto\": " + (c.Exacto ? "true" : "false") +
                    ",\n  \"cancelada\": " + (c.Cancelada ? "true" : "false") +
                    ",\n  \"coinciden\": " + (c.TodoIgual() ? "true" : "false") + ",\n  \"tablas\": [";
    for (size_t i = 0; i < c.Tablas.size(); ++i) {
        const auto& t = c.Tablas[i];
        auto claves = [](const std::vector<EjemploFila>& v) {
            std::vector<std::string> s;
            for (const auto& e : v) s.push_back(e.Clave);
            return JsonLista(s);
        };
        // Differing examples carry their columns; the other two kinds list only their keys.
        std::string distintas = "[";
        for (size_t k = 0; k < t.EjemplosDistintas.size(); ++k)
            distintas += (k ? ", " : "") + std::string("{\"clave\": ") + JsonTexto(t.EjemplosDistintas[k].Clave) +
                         ", \"columnas\": " + JsonLista(t.EjemplosDistintas[k].Columnas) + "}";
        distintas += "]";
        const bool leida = t.Resultado != ComparacionTabla::Estado::SinLeer;
        // Unread tables give null counts, which keeps them apart from a real 0.
        auto n = [&](int64_t x) { return leida ? std::to_string(x) : std::string("null"); };
        r += std::string(i ? "," : "") + "\n    {\"tabla\": " + JsonTexto(t.Nombre) +
             ", \"estado\": " + JsonTexto(t.TextoEstado()) + ", \"clave\": " + JsonLista(t.Clave) +
             ", \"notas\": " + JsonTexto(Notas(t)) + ",\n     \"columnasSoloEmpresa\": " +
             JsonLista(t.SoloColumnasOrigen) + ", \"columnasSoloDestino\": " + JsonLista(t.SoloColumnasDestino) +
             ",\n     \"soloEmpresa\": " + n(t.SoloOrigen) + ", \"soloDestino\": " + n(t.SoloDestino) +
             ", \"distintas\": " + n(t.Distintas) + ", \"iguales\": " + n(t.Iguales) +
             ",\n     \"ejemplos\": {\"soloEmpresa\": " + claves(t.EjemplosSoloOrigen) +
             ", \"soloDestino\": " + claves(t.EjemplosSoloDestino) + ", \"distintas\": " + distintas + "}}";
    }
    // With no tables the array closes on its opening line, which gives "tablas": [].
    r += c.Tablas.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return r;
}

std::string EscritorComparacion::Escribir(const ComparacionEmpresas& c, FormatoComparacion formato) {
    switch (formato) {
        case FormatoComparacion::Csv: return Csv(c);
        case FormatoComparacion::Json: return Json(c);
        // Texto and any other value land here.
        default: return Texto(c);
    }
}

}  // namespace holdara
