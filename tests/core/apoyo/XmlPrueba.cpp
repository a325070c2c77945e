/*
 * Parses a whole XML text into a NodoXml tree by recursive descent. Lector moves one cursor
 * through the string: Documento skips blanks, comments and instructions, then reads one root with
 * Elemento, which reads attributes and recurses into children. After the root, only more skippable
 * matter may follow. Malformed input throws std::runtime_error, and errors found by the cursor
 * name its position. Buscar and Textos then search the finished tree.
 */
#include "apoyo/XmlPrueba.h"

#include <cctype>
#include <stdexcept>

#include "util/Utf8.h"

namespace holdara::pruebas {

namespace {

// Lector keeps a reference to the text, so the string must outlive it; LeerXml's argument lives
// through the whole call.
class Lector {
public:
    explicit Lector(const std::string& t) : t_(t) {}

    NodoXml Documento() {
        Saltar();
        NodoXml raiz = Elemento();
        Saltar();
        if (i_ != t_.size()) Fallo("texto despues de la raiz");
        return raiz;
    }

private:
    [[noreturn]] void Fallo(const std::string& que) const {
        throw std::runtime_error("XML mal formado en " + std::to_string(i_) + ": " + que);
    }
    bool Empieza(const char* s) const { return t_.compare(i_, std::char_traits<char>::length(s), s) == 0; }
    void Blancos() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    // Blanks, the declaration, comments and processing instructions.
    void Saltar() {
        for (;;) {
            Blancos();
            if (Empieza("<?")) {
                size_t f = t_.find("?>", i_);
                if (f == std::string::npos) Fallo("instruccion sin cerrar");
                i_ = f + 2;
            } else if (Empieza("<!--")) {
                size_t f = t_.find("-->", i_);
                if (f == std::string::npos) Fallo("comentario sin cerrar");
                i_ = f + 3;
            } else {
                return;
            }
        }
    }
    std::string NombreXml() {
        size_t ini = i_;
        // A name may start with any accepted character, digits and '-' included.
        while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '_' ||
                                  t_[i_] == ':' || t_[i_] == '.'))
            ++i_;
        if (i_ == ini) Fallo("se esperaba un nombre");
        return t_.substr(ini, i_ - ini);
    }
    std::string Decodificar(const std::string& s) const {
        std::string r;
        for (size_t k = 0; k < s.size(); ++k) {
            // A raw '<' can only reach here from an attribute value, since text runs stop before
            // the next '<'.
            if (s[k] == '<') throw std::runtime_error("XML mal formado: '<' en un texto");
            if (s[k] != '&') {
                r += s[k];
                continue;
            }
            // The entity runs to the next ';': "a&amp;b" gives "a&b", and "&#233;" is read as
            // decimal 233 and appended as UTF-8.
            size_t f = s.find(';', k);
            if (f == std::string::npos) throw std::runtime_error("XML mal formado: '&' suelto");
            std::string ent = s.substr(k + 1, f - k - 1);
            if (ent == "amp") r += '&';
            else if (ent == "lt") r += '<';
            else if (ent == "gt") r += '>';
            else if (ent == "quot") r += '"';
            else if (ent == "apos") r += '\'';
            else if (ent.size() > 1 && ent[0] == '#') {
                char32_t c = ent[1] == 'x' ? static_cast<char32_t>(std::stoul(ent.substr(2), nullptr, 16))
                                           : static_cast<char32_t>(std::stoul(ent.substr(1)));
                holdara::Utf8::Agregar(r, c);
            } else {
                throw std::runtime_error("XML mal formado: entidad desconocida &" + ent + ";");
            }
            // Setting k to the ';' lets the loop's ++k resume just after the entity.
            k = f;
        }
        return r;
    }
    NodoXml Elemento() {
        if (!Empieza("<")) Fallo("se esperaba '<'");
        ++i_;
        NodoXml n;
        n.Nombre = NombreXml();
        for (;;) {
            Blancos();
            // "/>" ends the element with no text and no children.
            if (Empieza("/>")) {
                i_ += 2;
                return n;
            }
            if (Empieza(">")) {
                ++i_;
                break;
            }
            std::string a = NombreXml();
            Blancos();
            if (!Empieza("=")) Fallo("se esperaba '='");
            ++i_;
            Blancos();
            if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) Fallo("atributo sin comillas");
            char q = t_[i_++];
            // The value ends at the next quote of the same kind, so the other kind may appear
            // inside it.
            size_t f = t_.find(q, i_);
            if (f == std::string::npos) Fallo("atributo sin cerrar");
            if (n.Atributos.count(a)) Fallo("atributo repetido " + a);
            n.Atributos[a] = Decodificar(t_.substr(i_, f - i_));
            i_ = f + 1;
        }
        for (;;) {
            if (i_ >= t_.size()) Fallo("elemento sin cerrar " + n.Nombre);
            if (Empieza("</")) {
                i_ += 2;
                std::string cierre = NombreXml();
                if (cierre != n.Nombre) Fallo("</" + cierre + "> cierra <" + n.Nombre + ">");
                Blancos();
                if (!Empieza(">")) Fallo("se esperaba '>'");
                ++i_;
                return n;
            }
            // Saltar also eats the blanks after a comment, so "<a>x <!--c--> y</a>" leaves Texto
            // "x y".
            if (Empieza("<!--") || Empieza("<?")) {
                Saltar();
                continue;
            }
            if (Empieza("<")) {
                n.Hijos.push_back(Elemento());
                continue;
            }
            // Text runs to the next '<' or the end; at the end, the loop's first check reports the
            // unclosed element.
            size_t f = t_.find('<', i_);
            if (f == std::string::npos) f = t_.size();
            // Runs split by children are concatenated: "<a>x<b/>y</a>" gives Texto "xy".
            n.Texto += Decodificar(t_.substr(i_, f - i_));
            i_ = f;
        }
    }

    const std::string& t_;
    size_t i_ = 0;
};

// Children are visited in document order, each before its own descendants, and n itself is never
// tested, so Buscar never returns the node it is called on.
void Recorrer(const NodoXml& n, const std::string& nombre, const std::string& clase, std::vector<const NodoXml*>& r) {
    for (const auto& h : n.Hijos) {
        if (h.Nombre == nombre && (clase.empty() || h.Atributo("class") == clase)) r.push_back(&h);
        Recorrer(h, nombre, clase, r);
    }
}

}  // namespace

// An empty attribute and an absent one give the same "".
std::string NodoXml::Atributo(const std::string& nombre) const {
    auto it = Atributos.find(nombre);
    return it == Atributos.end() ? std::string() : it->second;
}

std::vector<const NodoXml*> NodoXml::Buscar(const std::string& nombre, const std::string& clase) const {
    std::vector<const NodoXml*> r;
    Recorrer(*this, nombre, clase, r);
    return r;
}

std::vector<std::string> NodoXml::Textos() const {
    std::vector<std::string> r;
    // Only each <text> element's own Texto is taken, not the text of elements nested inside it.
    for (const NodoXml* t : Buscar("text")) r.push_back(t->Texto);
    return r;
}

NodoXml LeerXml(const std::string& documento) { return Lector(documento).Documento(); }

}  // namespace holdara::pruebas
