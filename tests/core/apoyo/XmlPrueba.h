#pragma once
// A small XML reader for tests that read back what the program wrote (the
// group map's SVG): elements with their attributes, text and children; the
// five named entities and numeric character references decoded; the XML
// declaration, comments and processing instructions skipped. Anything that is
// not well formed (a tag closed by another name, an unquoted attribute, a
// stray "<" or "&", text after the root) throws std::runtime_error.

#include <map>
#include <string>
#include <vector>

namespace holdara::pruebas {

struct NodoXml {
    std::string Nombre;
    std::map<std::string, std::string> Atributos;
    std::string Texto;  // the text directly inside, entities decoded
    std::vector<NodoXml> Hijos;

    // The attribute's value, "" when absent.
    std::string Atributo(const std::string& nombre) const;
    // Every descendant (depth first) with that element name and, when given,
    // that class attribute.
    std::vector<const NodoXml*> Buscar(const std::string& nombre, const std::string& clase = {}) const;
    // The texts of the descendant <text> elements, in order.
    std::vector<std::string> Textos() const;
};

NodoXml LeerXml(const std::string& documento);

}  // namespace holdara::pruebas
