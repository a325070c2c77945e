/*
 * Implements the shared text, number, dialog and cipher helpers. Text functions read UTF-8 through
 * Utf8::Siguiente. ReemplazarTexto, BuscarSinMayusculas and OcultarClaves rely on Mayusculas
 * keeping the byte length, so positions found in an upper-cased copy index the original text.
 * MostrarError masks passwords with OcultarClaves before showing anything through the UI.
 * Encriptar and Desencriptar forward to the Cifrador the constructor builds.
 */
#include "util/Utilidades.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "util/Cifrador.h"
#include "util/Utf8.h"

namespace holdara {

namespace {

// Space, tab, CR and LF. TextoANumero and ContarPalabras use this test; Recortar strips only
// spaces.
bool EsBlanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters, digits, "_" and any non-ASCII byte make up a name.
bool ParteDeNombre(char c) {
    // Counting every non-ASCII byte keeps an accented letter such as "ñ" inside a name.
    auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// à–þ except ÷ shift down by 0x20; ß (0xDF) is below the range and stays. The four extra pairs all
// stay two-byte in UTF-8, as do the shifted ones, so upper-casing never changes the byte length.
char32_t MayusculaDe(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
        case 0xFF: return 0x178;    // ÿ
        case 0x161: return 0x160;   // š
        case 0x153: return 0x152;   // œ
        case 0x17E: return 0x17D;   // ž
        default: return c;
    }
}

}  // namespace

Utilidades::Utilidades(InterfazUsuario& ui, std::string archivoClave)
    : ui_(&ui), cifrador_(std::make_unique<Cifrador>(std::move(archivoClave))) {}

// Defined here, where Cifrador is a complete type, as the unique_ptr's deleter requires.
Utilidades::~Utilidades() = default;

std::string Utilidades::AjustarLargo(std::string_view texto, int64_t largo) {
    // Tested before the cast, which would wrap a negative length into a huge one.
    if (largo <= 0) return {};
    return std::string(Utf8::Izquierda(texto, static_cast<size_t>(largo)));
}

// Trace "-1.23456": entero 1, decimales 2345, first extra digit 6, so it rounds up to 12346 and
// gives -1.2346. "2.00005" stays at 20000 because that is even; "2.00015" goes from 20001 to
// 20002.
Moneda Utilidades::TextoANumero(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && EsBlanco(t[i])) ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';

    // Accumulate in ten-thousandths; decide the rounding from the fifth decimal on.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const auto desborde = [] {
        return ErrorEjecucion(CodigoError::Desbordamiento, "Desbordamiento");
    };
    uint64_t entero = 0;  // digits before the point, in ten-thousandths once scaled
    bool hayDigitos = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        hayDigitos = true;
        // Checking before multiplying keeps entero*10 + digit inside uint64. The exact money limit
        // is checked later.
        if (entero > static_cast<uint64_t>(kMax) / 10) throw desborde();
        entero = entero * 10 + static_cast<uint64_t>(t[i] - '0');
    }
    uint64_t decimales = 0;
    int cifras = 0;
    int primeraExtra = -1;
    bool restoExtra = false;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            hayDigitos = true;
            int d = t[i] - '0';
            if (cifras < 4) {
                decimales = decimales * 10 + static_cast<uint64_t>(d);
                ++cifras;
            } else if (primeraExtra < 0) {
                primeraExtra = d;
            } else if (d != 0) {
                restoExtra = true;
            }
        }
    }
    // "", "-", "." and "abc" give zero.
    if (!hayDigitos) return Moneda{};
    // Pads to four decimals: ".5" becomes 5000.
    for (; cifras < 4; ++cifras) decimales *= 10;

    // Limit: |value| <= 922337203685477.5807 (and .5808 for negatives).
    const uint64_t limite = static_cast<uint64_t>(kMax) + (negativo ? 1 : 0);
    // Tested before multiplying by 10000, so that product cannot wrap.
    if (entero > limite / 10000) throw desborde();
    uint64_t total = entero * 10000 + decimales;
    if (total > limite) throw desborde();
    bool subir = primeraExtra > 5 || (primeraExtra == 5 && (restoExtra || (total % 2 != 0)));
    if (subir) {
        // Rounding up from the limit itself would pass it.
        if (total == limite) throw desborde();
        ++total;
    }
    // Negating in unsigned arithmetic and converting back maps total = 2^63 onto the int64
    // minimum.
    int64_t d = negativo ? static_cast<int64_t>(0 - total) : static_cast<int64_t>(total);
    return Moneda::DesdeDiezmilesimos(d);
}

int64_t Utilidades::TextoAEntero(std::string_view texto) { return TextoANumero(texto).RedondearEntero(); }

std::string Utilidades::NuloATexto(const Valor& valor) { return ValorATexto(valor); }

// A word starts at each non-blank byte after a blank or the start: "  a b\tc " gives 3. UTF-8
// continuation bytes are never blank, so counting bytes is enough.
int32_t Utilidades::ContarPalabras(std::string_view texto) {
    int32_t n = 0;
    bool enPalabra = false;
    for (char c : texto) {
        bool blanco = EsBlanco(c);
        if (!blanco && !enPalabra) ++n;
        enPalabra = !blanco;
    }
    return n;
}

std::string Utilidades::QuitarCaracteres(std::string_view texto, std::u32string_view caracteres) {
    std::string r;
    r.reserve(texto.size());
    for (size_t pos = 0; pos < texto.size();) {
        size_t antes = pos;
        char32_t c = Utf8::Siguiente(texto, pos);
        // A real U+FFFD advances three bytes; one byte means a malformed byte. Such bytes are
        // always copied, even when caracteres holds U+FFFD.
        bool malformado = c == Utf8::Invalido && pos == antes + 1;
        if (malformado || caracteres.find(c) == std::u32string_view::npos) r.append(texto.substr(antes, pos - antes));
    }
    return r;
}

std::string Utilidades::Reemplazar(std::string_view texto, std::string_view viejo, std::string_view nuevo) {
    // With an empty pattern, find would match at the same place forever.
    if (viejo.empty()) return std::string(texto);
    std::string r;
    size_t desde = 0;
    // The search resumes after each match, so overlaps and the inserted text are not rescanned:
    // "aaa" with "aa"→"b" gives "ba".
    for (size_t p; (p = texto.find(viejo, desde)) != std::string_view::npos; desde = p + viejo.size()) {
        r.append(texto.substr(desde, p - desde));
        r.append(nuevo);
    }
    r.append(texto.substr(desde));
    return r;
}

std::string Utilidades::FormatearValor(const Valor& valor, std::optional<int64_t> largo) {
    std::string t = ValorATexto(valor);
    return largo ? AjustarLargo(t, *largo) : t;
}

int Utilidades::MostrarError(const ErrorRegistro& error, std::optional<int> botones, std::optional<std::string> rutina) {
    std::string mensaje = "Error " + std::to_string(error.Numero) + "\r\n" + Recortar(error.Descripcion);
    // An error without a source takes the UI's default title.
    std::string titulo = error.Fuente.empty() ? ui_->TituloPredeterminado() : error.Fuente;
    if (rutina) titulo += " - " + *rutina;
    return ui_->MsgBox(OcultarClaves(mensaje), botones.value_or(Estilo::AbortarReintentarIgnorar | Estilo::Critico),
                       titulo);
}

std::string Utilidades::Encriptar(std::string_view texto) { return cifrador_->Cifrar(texto); }

std::string Utilidades::Desencriptar(std::string_view cifrado) {
    // A failed decipher, empty optional, gives empty text.
    return cifrador_->Descifrar(cifrado).value_or(std::string());
}

std::string Utilidades::DesencriptarSiCifrado(std::string_view texto) {
    return EsTextoCifrado(texto) ? Desencriptar(texto) : std::string(texto);
}

bool Utilidades::EsTextoCifrado(std::string_view texto) { return Cifrador::PareceCifrado(texto); }

std::string Utilidades::NormalizarRuta(std::string_view carpeta) {
    std::string r(carpeta);
    if (r.empty()) return r;
    // Only the last character is looked at: "C:\dir\" becomes "C:\dir/". Inner separators are left
    // to RutaLocal.
    if (r.back() == '\\') r.back() = '/';
    else if (r.back() != '/') r += '/';
    return r;
}

std::string Utilidades::ReemplazarTexto(std::string_view texto, std::string_view nombre, std::string_view nuevoNombre) {
    if (nombre.empty()) return std::string(texto);
    const std::string mayTexto = Mayusculas(texto);
    const std::string mayNombre = Mayusculas(nombre);
    std::string r;
    size_t desde = 0, buscar = 0;
    for (size_t p; (p = mayTexto.find(mayNombre, buscar)) != std::string::npos;) {
        size_t fin = p + mayNombre.size();
        // The boundary test reads the original bytes. Because non-ASCII counts as part of a name,
        // "ñV_MA_ARTICULOS" is not a whole-name match.
        bool solo = (p == 0 || !ParteDeNombre(texto[p - 1])) && (fin == texto.size() || !ParteDeNombre(texto[fin]));
        if (!solo) {
            // A rejected hit moves the search on by one byte but leaves desde, so that text is
            // copied unchanged later.
            buscar = p + 1;
            continue;
        }
        r.append(texto.substr(desde, p - desde));
        r.append(nuevoNombre);
        desde = buscar = fin;
    }
    r.append(texto.substr(desde));
    return r;
}

std::string Utilidades::Recortar(std::string_view t) {
    // Only ' ' is trimmed; tabs and line ends stay.
    size_t ini = t.find_first_not_of(' ');
    if (ini == std::string_view::npos) return {};
    size_t fin = t.find_last_not_of(' ');
    return std::string(t.substr(ini, fin - ini + 1));
}

std::string Utilidades::Mayusculas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t pos = 0; pos < texto.size();) {
        auto b = static_cast<unsigned char>(texto[pos]);
        if (b < 0x80) {
            r += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
            ++pos;
            continue;
        }
        size_t antes = pos;
        char32_t c = Utf8::Siguiente(texto, pos);
        char32_t m = MayusculaDe(c);
        // Unchanged characters keep their original bytes, so malformed bytes (decoded as U+FFFD,
        // which maps to itself) pass through intact.
        if (m == c) r.append(texto.substr(antes, pos - antes));
        else Utf8::Agregar(r, m);
    }
    return r;
}

bool Utilidades::IgualesSinMayusculas(std::string_view a, std::string_view b) {
    // The size test is a quick reject; it is valid because Mayusculas keeps the byte length.
    return a.size() == b.size() && Mayusculas(a) == Mayusculas(b);
}

size_t Utilidades::BuscarSinMayusculas(std::string_view texto, std::string_view buscado, size_t desde) {
    if (desde > texto.size()) return std::string_view::npos;
    return Mayusculas(texto).find(Mayusculas(buscado), desde);
}

std::string Utilidades::RutaLocal(std::string_view ruta) {
    std::string r(ruta);
    std::replace(r.begin(), r.end(), '\\', '/');
    return r;
}

// Collects the value span of each "PASSWORD=" or "PWD=" item, merges overlapping spans and masks
// them. "Server=x;Pwd = 'a;b';Uid=u" becomes "Server=x;Pwd = ****;Uid=u": the quote runs from 15
// to 19, and the span ends at the ";" at 20.
std::string Utilidades::OcultarClaves(std::string_view texto) {
    std::string r(texto);
    const std::string may = Mayusculas(texto);
    std::vector<std::pair<size_t, size_t>> tramos;
    for (std::string_view clave : {std::string_view("PASSWORD"), std::string_view("PWD")}) {
        for (size_t p = may.find(clave); p != std::string::npos; p = may.find(clave, p + 1)) {
            // A name character before the key makes it part of a longer word, so "USERPWD=" is
            // left alone.
            if (p > 0 && ParteDeNombre(may[p - 1])) continue;
            size_t i = p + clave.size();
            while (i < may.size() && may[i] == ' ') ++i;
            // A key not followed by "=" (spaces allowed before and after) is not an item.
            if (i >= may.size() || may[i] != '=') continue;
            ++i;
            while (i < may.size() && may[i] == ' ') ++i;
            // A quoted or braced value may hold ";": it ends at its closing
            // mark (doubled, the mark stands for itself).
            size_t desde = i;
            if (i < may.size() && (may[i] == '"' || may[i] == '\'' || may[i] == '{')) {
                const char cierre = may[i] == '{' ? '}' : may[i];
                for (++desde; desde < may.size(); ++desde) {
                    if (may[desde] != cierre) continue;
                    if (desde + 1 < may.size() && may[desde + 1] == cierre) {
                        ++desde;
                        continue;
                    }
                    break;
                }
            }
            // With an unclosed mark, desde reaches the end, and the mask runs to the end of the
            // text.
            size_t fin = may.find(';', std::min(desde, may.size()));
            if (fin == std::string::npos) fin = may.size();
            // An empty value (i == fin) is left as it is.
            if (i < fin) tramos.emplace_back(i, fin);
        }
    }
    // "PASSWORD=PWD=x" yields nested spans; sorting and merging gives one replacement per region.
    std::sort(tramos.begin(), tramos.end());
    std::vector<std::pair<size_t, size_t>> unidos;
    for (const auto& t : tramos) {
        if (!unidos.empty() && t.first < unidos.back().second) unidos.back().second = std::max(unidos.back().second, t.second);
        else unidos.push_back(t);
    }
    // From the end, so that earlier positions stay valid while replacing.
    for (auto it = unidos.rbegin(); it != unidos.rend(); ++it) r.replace(it->first, it->second - it->first, "****");
    return r;
}

DialogoError DialogoMostrarError(Utilidades& util, std::optional<std::string> rutina) {
    // util is captured by reference and must outlive the returned dialog; rutina is copied.
    // Passing no buttons keeps the abort/retry/ignore default.
    return [&util, rutina](const ErrorRegistro& e) { return util.MostrarError(e, std::nullopt, rutina); };
}

}  // namespace holdara
