/*
 * Converts file names between Qt text and bytes, one function for each direction.
 */
#include "file_names.h"

#include <QByteArray>
#include <QFile>

std::string FileNameBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString ShownFileName(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}
