// A workbook's first sheet read back for the tests of the exports: each
// cell's text (shared strings resolved), the font colour of its format ("" for
// a cell written without a format), its type ("n" a number or date, "s" a
// text) and the merged ranges.
#pragma once

#include "testunzip.h"

#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

struct ReadSheet {
    QMap<QString, QString> text;
    QMap<QString, QString> colour;
    QMap<QString, int> numberFormat;   // the format's numFmtId, 0 for general or none
    QMap<QString, QString> type;
    QStringList merges;

    static ReadSheet From(const QString &path)
    {
        ReadSheet sheet;
        QStringList strings;
        QXmlStreamReader shared(UnzipMember(path, "xl/sharedStrings.xml"));
        while (shared.readNextStartElement() || !shared.atEnd())
            if (shared.isStartElement() && shared.name() == u"t")
                strings << shared.readElementText();
        QStringList fontColours, xfColours;
        QList<int> xfNumbers;
        QXmlStreamReader styles(UnzipMember(path, "xl/styles.xml"));
        QString section;
        while (!styles.atEnd()) {
            styles.readNext();
            if (!styles.isStartElement())
                continue;
            const auto name = styles.name();
            if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs")
                section = name.toString();
            else if (name == u"font" && section == "fonts")
                fontColours << QString();
            else if (name == u"color" && section == "fonts")
                fontColours.last() = styles.attributes().value("rgb").toString();
            else if (name == u"xf" && section == "cellXfs") {
                xfColours << fontColours.value(styles.attributes().value("fontId").toInt());
                xfNumbers << styles.attributes().value("numFmtId").toInt();
            }
        }
        QXmlStreamReader xml(UnzipMember(path, "xl/worksheets/sheet1.xml"));
        QString ref, type;
        int style = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"c") {
                ref = xml.attributes().value("r").toString();
                type = xml.attributes().value("t").toString();
                style = xml.attributes().value("s").toInt();
                sheet.colour[ref] = style == 0 ? QString() : xfColours.value(style);
                sheet.numberFormat[ref] = xfNumbers.value(style);
                // A book written row by row keeps its texts in the cells (inline).
                sheet.type[ref] = type.isEmpty() ? QStringLiteral("n") : type == "inlineStr" ? QStringLiteral("s") : type;
                sheet.text[ref];
            } else if (xml.name() == u"t" && type == "inlineStr") {
                sheet.text[ref] = xml.readElementText();
            } else if (xml.name() == u"v") {
                const QString value = xml.readElementText();
                sheet.text[ref] = type == "s" ? strings.value(value.toInt()) : value;
            } else if (xml.name() == u"mergeCell") {
                sheet.merges << xml.attributes().value("ref").toString();
            }
        }
        return sheet;
    }
    static QString Ref(int row, int col)
    {
        QString letters;
        for (int c = col + 1; c > 0; c = (c - 1) / 26)
            letters.prepend(QChar('A' + (c - 1) % 26));
        return letters + QString::number(row + 1);
    }
    QString At(int row, int col) const { return text.value(Ref(row, col)); }
    QString ColourAt(int row, int col) const { return colour.value(Ref(row, col)); }
    int NumberFormatAt(int row, int col) const { return numberFormat.value(Ref(row, col)); }
    QString TypeAt(int row, int col) const { return type.value(Ref(row, col)); }
    // A date cell: a number under a format of its own (libxlsxwriter numbers them from 164).
    bool IsDateAt(int row, int col) const { return TypeAt(row, col) == "n" && NumberFormatAt(row, col) >= 164; }
    QStringList Row(int row, int columns) const
    {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << At(row, c);
        return cells;
    }
};

