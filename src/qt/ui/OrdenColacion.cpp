#include "ui/OrdenColacion.h"

#include <QCollator>
#include <memory>

namespace holdara {

OrdenDeTextos OrdenColacion(const QLocale& idioma) {
    QLocale usado = idioma.language() == QLocale::C ? QLocale(QLocale::Spanish, QLocale::Spain) : idioma;
    return [usado](const std::vector<std::string_view>& textos) -> ComparacionTextos {
        // One key per text: comparing keys is far cheaper than collating texts.
        // Letter case ignored, as everywhere in the suite: texts that differ
        // only by it keep their order.
        QCollator colacion(usado);
        colacion.setCaseSensitivity(Qt::CaseInsensitive);
        auto claves = std::make_shared<std::vector<QCollatorSortKey>>();
        claves->reserve(textos.size());
        for (std::string_view t : textos)
            claves->push_back(colacion.sortKey(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))));
        return [claves](uint32_t a, uint32_t b) { return (*claves)[a].compare((*claves)[b]); };
    };
}

}  // namespace holdara
