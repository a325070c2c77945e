#include "ui/ClavesColacion.h"

#include <QString>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace holdara {

namespace {

// ICU hands a collation element whose weights do not fit in 32 bits as two
// halves; the second has these bits set in its low byte.
constexpr uint32_t kMarcaSegundaMitad = 0xC0;

// Ends the primary weights of a key; every rank of a primary weight begins
// with a higher byte.
constexpr unsigned char kFinPrimarias = 0x01;

// A run of k common secondary weights is written as one count: 2 + k when
// what follows it sorts before the common weight (or nothing follows), 0xFFFF
// - k when after it. Two runs then compare as the weights they stand for.
constexpr uint32_t kRachaMaxima = 0x7FF0;

struct CerrarElementos {
    void operator()(UCollationElements* e) const { ucol_closeElements(e); }
};
using Iterador = std::unique_ptr<UCollationElements, CerrarElementos>;

Iterador AbrirIterador(const UCollator* colacion) {
    UErrorCode e = U_ZERO_ERROR;
    Iterador it(ucol_openElements(colacion, nullptr, 0, &e));
    if (U_FAILURE(e) || !it) throw std::runtime_error("ICU could not open a collation element iterator");
    return it;
}

bool EsAscii(std::string_view t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A UTF-8 text in UTF-16 as QString::fromUtf8 reads it (malformed bytes as
// U+FFFD), so that the keys collate what QCollator is given. A plain ASCII
// text is widened into `ancho`; any other is converted into `aparte`.
std::u16string_view Utf16(std::string_view t, std::u16string& ancho, QString& aparte) {
    if (EsAscii(t)) {
        ancho.resize(t.size());
        for (size_t i = 0; i < t.size(); ++i) ancho[i] = static_cast<char16_t>(t[i]);
        return ancho;
    }
    aparte = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    return {reinterpret_cast<const char16_t*>(aparte.utf16()), static_cast<size_t>(aparte.size())};
}

int32_t Largo32(std::u16string_view t) {
    if (t.size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("text too long to collate");
    return static_cast<int32_t>(t.size());
}

}  // namespace

ClavesColacion::ClavesColacion(const QLocale& idioma) {
    // Opened as QCollator opens its own: the locale's BCP 47 name with "_",
    // canonical equivalence on, case ignored (secondary strength), digits one
    // by one, punctuation weighed as any other character.
    const QByteArray nombre = idioma.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    UErrorCode e = U_ZERO_ERROR;
    colacion_ = ucol_open(nombre.constData(), &e);
    if (U_FAILURE(e)) {
        if (colacion_) ucol_close(colacion_);
        colacion_ = nullptr;
        return;
    }
    const std::pair<UColAttribute, UColAttributeValue> ajustes[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto& [atributo, valor] : ajustes) {
        e = U_ZERO_ERROR;
        ucol_setAttribute(colacion_, atributo, valor, &e);
    }

    // The compact keys stand for ICU's order when the weights are compared
    // plainly: no French accent order (backwards), no case level, no script
    // reordering, nothing shifted to a further level.
    auto atributo = [&](UColAttribute a) {
        UErrorCode ea = U_ZERO_ERROR;
        const UColAttributeValue v = ucol_getAttribute(colacion_, a, &ea);
        return U_SUCCESS(ea) ? v : UCOL_DEFAULT;
    };
    e = U_ZERO_ERROR;
    const int32_t reordenados = ucol_getReorderCodes(colacion_, nullptr, 0, &e);
    compactas_ = atributo(UCOL_STRENGTH) == UCOL_SECONDARY && atributo(UCOL_FRENCH_COLLATION) == UCOL_OFF &&
                 atributo(UCOL_CASE_LEVEL) == UCOL_OFF && atributo(UCOL_NUMERIC_COLLATION) == UCOL_OFF &&
                 atributo(UCOL_ALTERNATE_HANDLING) == UCOL_NON_IGNORABLE && reordenados == 0;
    if (!compactas_) return;

    // The ASCII characters with one element of their own, or none.
    Iterador it = AbrirIterador(colacion_);
    std::vector<Elemento> elementos;
    for (char16_t c = 0; c < 128; ++c) {
        elementos.clear();
        Elementos(it.get(), &c, 1, elementos);
        if (elementos.size() > 1 || (elementos.size() == 1 && elementos[0].primaria == 0)) continue;
        porTabla_[c] = true;
        elementoAscii_[c] = elementos.empty() ? Elemento{0, 0} : elementos[0];
    }
    // A character that takes part in a contraction (or in a prefix that
    // changes the next character's weights) has no element of its own, in the
    // texts the table is for: those of ASCII alone, where only a contraction
    // of ASCII characters can occur ("ch" in Czech, not "l·" or "n" and a
    // combining tilde).
    USet* conjunto = uset_openEmpty();
    e = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(colacion_, conjunto, nullptr, true, &e);
    if (U_FAILURE(e)) porTabla_.fill(false);
    std::u16string cadena(64, u'\0');
    for (int32_t i = 0, n = uset_getItemCount(conjunto); i < n && U_SUCCESS(e); ++i) {
        UChar32 desde = 0, hasta = 0;
        int32_t largo =
            uset_getItem(conjunto, i, &desde, &hasta, cadena.data(), static_cast<int32_t>(cadena.size()), &e);
        if (e == U_BUFFER_OVERFLOW_ERROR) {
            e = U_ZERO_ERROR;
            cadena.resize(static_cast<size_t>(largo));
            largo = uset_getItem(conjunto, i, &desde, &hasta, cadena.data(), largo, &e);
        }
        if (U_FAILURE(e)) {
            porTabla_.fill(false);
            break;
        }
        if (largo == 0) {  // a range of single characters
            for (UChar32 c = desde; c <= hasta && c < 128; ++c) porTabla_[static_cast<size_t>(c)] = false;
        } else if (std::all_of(cadena.begin(), cadena.begin() + largo, [](char16_t u) { return u < 128; })) {
            for (int32_t k = 0; k < largo; ++k) porTabla_[cadena[static_cast<size_t>(k)]] = false;
        }
    }
    uset_close(conjunto);
    if (porTabla_['a'] && elementoAscii_['a'].secundaria != 0) secundariaComun_ = elementoAscii_['a'].secundaria;
}

ClavesColacion::~ClavesColacion() {
    if (colacion_) ucol_close(colacion_);
}

void ClavesColacion::Elementos(UCollationElements* it, const char16_t* texto, int32_t largo,
                               std::vector<Elemento>& destino) const {
    UErrorCode e = U_ZERO_ERROR;
    ucol_setText(it, texto, largo, &e);
    bool hay = false;
    Elemento el{};
    for (;;) {
        const int32_t ce = ucol_next(it, &e);
        if (U_FAILURE(e)) throw std::runtime_error("ICU could not read a text's collation elements");
        if (ce == UCOL_NULLORDER) break;
        const auto u = static_cast<uint32_t>(ce);
        if (hay && (u & kMarcaSegundaMitad) == kMarcaSegundaMitad) {
            el.primaria |= u >> 16;
            el.secundaria = static_cast<uint16_t>(el.secundaria | ((u >> 8) & 0xFF));
            continue;
        }
        if (hay) destino.push_back(el);
        el = {u & 0xFFFF0000u, static_cast<uint16_t>(u & 0xFF00u)};
        hay = true;
    }
    if (hay) destino.push_back(el);
}

ClavesDeTextos ClavesColacion::De(size_t cuantos, const TextoAOrdenar& texto) const {
    if (!colacion_) throw std::logic_error("no collator for the operator's language");
    if (!compactas_) return DeIcu(cuantos, texto);

    // The elements of each text the table does not cover, the weights met,
    // and the bytes every text begins with.
    Iterador it = AbrirIterador(colacion_);
    std::vector<Elemento> otros;
    std::vector<std::pair<size_t, size_t>> tramo;  // per text: its first element in otros and how many; empty when none
    std::vector<uint32_t> primarias;
    std::vector<uint16_t> secundarias;
    auto anotar = [&](const Elemento& el) {
        if (el.primaria != 0) primarias.push_back(el.primaria);
        if (el.secundaria != 0 && el.secundaria != secundariaComun_) secundarias.push_back(el.secundaria);
    };
    for (size_t c = 0; c < 128; ++c)
        if (porTabla_[c]) anotar(elementoAscii_[c]);
    std::u16string ancho;
    QString aparte;
    size_t estimado = 0;
    const std::string_view primero = cuantos > 0 ? texto(0) : std::string_view();
    size_t comun = primero.size();
    for (size_t i = 0; i < cuantos; ++i) {
        const std::string_view t = texto(i);
        size_t j = 0;
        const size_t hasta = std::min(comun, t.size());
        while (j < hasta && t[j] == primero[j]) ++j;
        comun = j;
        bool tabla = true;
        for (char ch : t)
            if (!porTabla_[static_cast<unsigned char>(ch)]) {
                tabla = false;
                break;
            }
        if (tabla) {
            estimado += t.size() + 4;
            continue;
        }
        if (tramo.empty()) tramo.assign(cuantos, {SIZE_MAX, 0});
        const std::u16string_view u = Utf16(t, ancho, aparte);
        const size_t desde = otros.size();
        Elementos(it.get(), u.data(), Largo32(u), otros);
        tramo[i] = {desde, otros.size() - desde};
        for (size_t k = desde; k < otros.size(); ++k) anotar(otros[k]);
        estimado += otros.size() - desde + 4;
    }
    // When every text goes by the table, the bytes they all begin with give
    // every key the same beginning, which decides nothing: it is left out.
    if (!tramo.empty()) comun = 0;
    estimado -= std::min(estimado, comun * cuantos);
    std::sort(primarias.begin(), primarias.end());
    primarias.erase(std::unique(primarias.begin(), primarias.end()), primarias.end());
    std::sort(secundarias.begin(), secundarias.end());
    secundarias.erase(std::unique(secundarias.begin(), secundarias.end()), secundarias.end());

    // Ranks: one byte while the weights are few, else two whose first byte is
    // still above kFinPrimarias.
    const bool rangoCorto = primarias.size() <= 0xFF - kFinPrimarias;
    const uint32_t primerRango = rangoCorto ? kFinPrimarias + 1u : (kFinPrimarias + 1u) << 8;
    if (primarias.size() > 0x10000 - primerRango) return DeIcu(cuantos, texto);
    const bool secundariaCorta = secundarias.size() <= 0x100;
    auto rangoPrimaria = [&](uint32_t p) -> uint32_t {
        if (p == 0) return 0;
        const auto donde = std::lower_bound(primarias.begin(), primarias.end(), p);
        return primerRango + static_cast<uint32_t>(donde - primarias.begin());
    };
    auto rangoSecundaria = [&](uint16_t s) {
        return static_cast<uint32_t>(std::lower_bound(secundarias.begin(), secundarias.end(), s) - secundarias.begin());
    };
    std::array<uint32_t, 128> rangoAscii{};
    for (size_t c = 0; c < 128; ++c)
        if (porTabla_[c]) rangoAscii[c] = rangoPrimaria(elementoAscii_[c].primaria);

    ClavesDeTextos claves;
    claves.Reservar(cuantos, rangoCorto ? estimado : 2 * estimado);
    const uint16_t comunS = secundariaComun_;
    // Writes the key of `n` elements, element(k) giving the rank of the k-th
    // one's primary weight (0: none) and its secondary weight.
    auto escribir = [&](size_t n, auto&& elemento) {
        unsigned char* p = claves.Espacio(n * 6 + 3);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t r = elemento(k).first;
            if (r == 0) continue;
            if (!rangoCorto) *p++ = static_cast<unsigned char>(r >> 8);
            *p++ = static_cast<unsigned char>(r);
        }
        *p++ = kFinPrimarias;
        uint32_t racha = 0;
        auto cuenta = [&](uint32_t c) {
            *p++ = static_cast<unsigned char>(c >> 8);
            *p++ = static_cast<unsigned char>(c);
        };
        for (size_t k = 0; k < n; ++k) {
            const uint16_t s = elemento(k).second;
            if (s == 0) continue;
            if (s == comunS) {
                ++racha;
                continue;
            }
            if (racha > kRachaMaxima) return false;
            cuenta(s < comunS ? 2 + racha : 0xFFFF - racha);
            const uint32_t r = rangoSecundaria(s);
            if (!secundariaCorta) *p++ = static_cast<unsigned char>(r >> 8);
            *p++ = static_cast<unsigned char>(r);
            racha = 0;
        }
        if (racha > kRachaMaxima) return false;
        cuenta(2 + racha);
        claves.Cerrar(p);
        return true;
    };
    for (size_t i = 0; i < cuantos; ++i) {
        const std::string_view t = texto(i);
        bool bien = true;
        if (t.empty()) {
            claves.Cerrar(claves.Espacio(0));  // before every other text, as QCollator::compare puts it
        } else if (tramo.empty() || tramo[i].first == SIZE_MAX) {
            const std::string_view resto = t.substr(comun);
            bien = escribir(resto.size(), [&](size_t k) {
                const auto b = static_cast<unsigned char>(resto[k]);
                return std::pair<uint32_t, uint16_t>{rangoAscii[b], elementoAscii_[b].secundaria};
            });
        } else {
            const Elemento* el = otros.data() + tramo[i].first;
            bien = escribir(tramo[i].second, [&](size_t k) {
                return std::pair<uint32_t, uint16_t>{rangoPrimaria(el[k].primaria), el[k].secundaria};
            });
        }
        if (!bien) return DeIcu(cuantos, texto);  // runs too long to count in two bytes
    }
    return claves;
}

ClavesDeTextos ClavesColacion::DeIcu(size_t cuantos, const TextoAOrdenar& texto) const {
    if (!colacion_) throw std::logic_error("no collator for the operator's language");
    ClavesDeTextos claves;
    claves.Reservar(cuantos, 0);
    std::u16string ancho;
    QString aparte;
    std::string clave(256, '\0');
    for (size_t i = 0; i < cuantos; ++i) {
        const std::string_view t = texto(i);
        if (t.empty()) {
            claves.Agregar({});
            continue;
        }
        const std::u16string_view u = Utf16(t, ancho, aparte);
        auto hacer = [&] {
            return ucol_getSortKey(colacion_, u.data(), Largo32(u), reinterpret_cast<uint8_t*>(clave.data()),
                                   static_cast<int32_t>(clave.size()));
        };
        int32_t largo = hacer();
        if (largo > static_cast<int32_t>(clave.size())) {
            clave.resize(static_cast<size_t>(largo));
            largo = hacer();
        }
        // Without the closing 0: a key that begins a longer one sorts first all the same.
        claves.Agregar(std::string_view(clave.data(), largo > 0 ? static_cast<size_t>(largo) - 1 : 0));
    }
    return claves;
}

}  // namespace holdara
