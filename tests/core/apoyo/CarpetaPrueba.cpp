/*
 * Implements the per-test temporary folder and the environment-variable guard. The constructor
 * makes a unique folder under the system temp directory. The destructor restores owner permissions
 * on everything and then deletes it, using error_code overloads so it never throws.
 * VariableTemporal records whether the variable existed and its old value, then sets or unsets it;
 * its destructor puts that state back.
 */
#include "apoyo/CarpetaPrueba.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace holdara::pruebas {

CarpetaPrueba::CarpetaPrueba() {
    // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that
    // std::string::data gives.
    std::string plantilla = (std::filesystem::temp_directory_path() / "holdara-prueba-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
    // The trailing "/" lets Ruta(nombre) and the file methods simply append a name.
    ruta_ = plantilla + "/";
}

CarpetaPrueba::~CarpetaPrueba() {
    // A failure at any step quietly ends the walk instead of throwing from the destructor.
    std::error_code ec;
    // Give back permissions a test may have taken away, so everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(ruta_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // Runs after the permission pass, because folders left without permissions could not be
    // emptied.
    std::filesystem::remove_all(ruta_, ec);
}

void CarpetaPrueba::Escribir(const std::string& nombre, const std::string& bytes) const {
    std::ofstream f(ruta_ + nombre, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An unopened stream also fails the write, so a missing subfolder is reported here too.
    if (!f) throw std::runtime_error("no se pudo escribir " + nombre);
}

std::string CarpetaPrueba::Leer(const std::string& nombre) const {
    std::ifstream f(ruta_ + nombre, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool CarpetaPrueba::Existe(const std::string& nombre) const { return std::filesystem::exists(ruta_ + nombre); }

VariableTemporal::VariableTemporal(std::string nombre, const char* valor) : nombre_(std::move(nombre)) {
    // Keeps "unset" apart from "set to empty", so the destructor restores the exact prior state.
    if (const char* v = std::getenv(nombre_.c_str())) {
        habia_ = true;
        anterior_ = v;
    }
    if (valor) ::setenv(nombre_.c_str(), valor, 1);
    else ::unsetenv(nombre_.c_str());
}

VariableTemporal::~VariableTemporal() {
    if (habia_) ::setenv(nombre_.c_str(), anterior_.c_str(), 1);
    else ::unsetenv(nombre_.c_str());
}

}  // namespace holdara::pruebas
