#pragma once
#include <QString>

#include <memory>

// A Word document (.docx) made from a template (.docx or .dotx), its placeholders replaced and saved
// as a new document. Text is replaced in the main text and in text boxes (the drawing and its older
// VML copy alike), also where Word has split a placeholder over several runs of differing format.
// Everything else of the template is kept as it is.
class WordDocument {
public:
    ~WordDocument();

    // The document of a template; nothing, with `error` in Russian words, when the file is missing
    // or is not a Word document.
    static std::unique_ptr<WordDocument> open(const QString& path, QString* error = nullptr);

    // Replaces every occurrence of `text` by `value`; a line end in the value (CR, LF or CR LF)
    // becomes a line break. Returns how many occurrences were replaced.
    int replaceText(const QString& text, const QString& value);

    // The text of every paragraph, text boxes included, one line a paragraph or line break.
    QString plainText() const;

    // Saves as a document (never as a template) through a temporary file; false with `error`.
    bool save(const QString& path, QString* error = nullptr);

private:
    WordDocument();
    struct Impl;
    std::unique_ptr<Impl> d;
};
