/*
 * Supplies texts in the language in use: two message titles, shown forms of catalogue names, and
 * composed messages. The fixed names stand in two tables that mark them for translation;
 * reloadTranslations looks each one up and stores the result under its untranslated key.
 * getInstance creates the shared handler at its first call, and the constructor fills the stored
 * texts once. Since these are kept rather than looked up on demand, reloadTranslations has to run
 * again after the translators change. refusedWriteMessage and quotedNames translate at each call
 * instead and leave the stored texts alone.
 */
#include "GlobalLanguageHandler.h"

#include "ShownText.h"

namespace {

// Region names of the map catalogue, as the server sends them.
const char *const regionNames[] = {
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Africa"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Australia-Oceania"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Central-America"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Mexico"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "World"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Albania"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Andorra"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Austria"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Azores"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Belarus"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Belgium"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Bosnia-Herzegovina"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Bulgaria"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Croatia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Cyprus"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Czech Republic"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Denmark"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Estonia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Faroe Islands"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Finland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "France"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Germany"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Great Britain"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Greece"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Hungary"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Iceland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Ireland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Isle Of Man"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Italy"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kosovo"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Latvia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Liechtenstein"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Lithuania"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Luxembourg"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Macedonia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Malta"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Moldova"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Monaco"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Montenegro"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Netherlands"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Norway"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Poland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Portugal"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Romania"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Russia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Serbia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Slovakia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Slovenia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Spain"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Sweden"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Switzerland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Turkey"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Ukraine"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Argentina"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Bolivia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Brazil"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Chile"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Colombia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Ecuador"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Peru"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Uruguay"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Azerbaijan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "China"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Gaza"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Gcc, States"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "India"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Indonesia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Iran"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Iraq"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Israel, Palestine"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Japan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kazakhstan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kyrgyzstan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Malaysia, Singapore, Brunei"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Mongolia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Nepal"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Pakistan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Philippines"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "South Korea"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Taiwan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Thailand"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Turkmenistan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Uzbekistan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Vietnam"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Alberta"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "British-Columbia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Manitoba"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New-Brunswick"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Newfoundland, Labrador"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Northwest-Territories"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Nova-Scotia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Nunavut"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Ontario"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Prince-Edward-Island"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Quebec"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Saskatchewan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Yukon"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Alabama"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Arizona"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Arkansas"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "California"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Colorado"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Connecticut"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Delaware"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "District of Columbia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Florida"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Georgia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Hawaii"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Idaho"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Illinois"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Indiana"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Iowa"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kansas"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kentucky"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Louisiana"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Maine"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Maryland"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Massachusetts"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Michigan"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Minnesota"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Mississippi"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Missouri"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Montana"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Nebraska"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Nevada"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New-Hampshire"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New-Jersey"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New-Mexico"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New-York"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "North-Carolina"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "North-Dakota"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Ohio"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Oklahoma"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Oregon"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Pennsylvania"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Rhode-Island"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "South-Carolina"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "South-Dakota"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Tennessee"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Texas"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "US-Pacific Region"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Utah"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Vermont"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Virginia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Washington"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "West-Virginia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Wisconsin"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Wyoming"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Australia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New Zealand"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "New Caledonia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Belize"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Cuba"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Guatemala"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Haiti"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Dominican Republic"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Bahrain"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Kuwait"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Oman"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Qatar"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Saudi Arabi"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "United Arab Emirates"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Israel"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Palestine"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Malaysia"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Singapore"),
    QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Brunei"),
};

// Overlay identifiers of the overlay catalogue and the texts shown for them.
struct CategoryName
{
    // Becomes the key in m_categoryNameTranslations as it stands, whatever the language. With a
    // spelling that differs from the catalogue's, a lookup by the catalogue's identifier would
    // miss the entry.
    const char *key;
    // Handed to tr(), which finds a translation by this exact text. After an edit here the old
    // translation no longer matches, and tr() gives back the source text until the translation
    // files follow.
    const char *sourceText;
};
// Key and text are separate because the shown text can say more than the identifier: "Hostel" is
// shown as "(Youth) hostel". QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for
// extraction under the given context. That context has to be the class name, since tr() searches
// there.
const CategoryName categoryNames[] = {
    {"Drinking water", QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Drinking water")},
    {"Hostel", QT_TRANSLATE_NOOP("GlobalLanguageHandler", "(Youth) hostel")},
    {"Supermarket", QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Supermarket, grocery")},
    {"Restaurant", QT_TRANSLATE_NOOP("GlobalLanguageHandler", "Restaurant, café, fast food")},
};

} // namespace

// Starts out null and is filled by getInstance(). As a static object it is destroyed after main()
// has returned, and it releases the handler then.
QSharedPointer<GlobalLanguageHandler> GlobalLanguageHandler::s_instance;

// Creates the handler at the first call and gives the same one afterwards. The caller gets a plain
// pointer without ownership and must not delete it. Nothing locks the test and the creation, so
// the first call has to be over before other threads call in; the handler, being a QObject,
// belongs to the thread that made that call.
GlobalLanguageHandler *GlobalLanguageHandler::getInstance()
{
    // No parent is passed, because the shared pointer already owns the object and a parent would
    // be a second owner.
    if (!s_instance)
        s_instance.reset(new GlobalLanguageHandler());
    return s_instance.data();
}

GlobalLanguageHandler::GlobalLanguageHandler(QObject *parent)
    : QObject(parent)
{
    // Gives the titles and both maps their texts before anyone can read them. Nothing can be
    // connected yet, so the change signals sent from here reach no one. Without a matching
    // translation tr() gives the source texts, which a later reload can replace.
    reloadTranslations();
}

// Looks up the stored texts anew with the translators installed at this moment. The keys are the
// same on each run; only the values follow the language.
void GlobalLanguageHandler::reloadTranslations()
{
    // The titles go through their setters, so a second reload in the same language sends no title
    // signal.
    update_errorTitle(tr("Error"));
    update_successTitle(tr("Success"));
    // The extraction tool cannot read a text from a variable, so the names reach the translation
    // files through the marks in the table. "Germany" stays the key in any language, while its
    // value is whatever tr() finds for it.
    for (const char *name : regionNames)
        m_regionNameTranslations.insert(QString::fromUtf8(name), tr(name));
    // Key and value come from different fields: "Restaurant" leads to the translation of
    // "Restaurant, café, fast food". tr() reads its source text as UTF-8, which the accented
    // letter depends on.
    for (const CategoryName &category : categoryNames)
        m_categoryNameTranslations.insert(QString::fromUtf8(category.key), tr(category.sourceText));
}

// Puts @p notDone in front of a fixed explanation. It is inserted as given, so the caller has to
// pass a complete sentence that is already translated. The placeholder is part of the translatable
// text, so a translation can move it.
QString GlobalLanguageHandler::refusedWriteMessage(const QString &notDone)
{
    return tr("%1 The database could not be written: another program may be using it.").arg(notDone);
}

// Lists @p names in quotation marks, separated by commas, and counts those beyond the limit. If
// NamesInAMessage were 3, four names would all be quoted, while five would give three quoted names
// and "and 2 more".
QString GlobalLanguageHandler::quotedNames(const QStringList &names)
{
    // One more is named rather than counted: its name says more than "and 1 more".
    const int named = names.size() > NamesInAMessage + 1 ? int(NamesInAMessage) : names.size();
    QStringList quoted;
    quoted.reserve(named);
    for (int index = 0; index < named; ++index) {
        // The quotation marks belong to the translatable text, so each language can use its own.
        // The name is cut before it is inserted, so the closing mark is kept however long the name
        // is.
        quoted << tr("\"%1\"", "one name of a list of names, in quotation marks")
                      .arg(ShownText::cut(names.at(index), ShownText::NameLength));
    }
    const QString list = quoted.join(QStringLiteral(", "));
    // Nothing was left out. This covers the empty list too: the loop adds nothing, and the result
    // is an empty text.
    if (names.size() == named)
        return list;
    // tr() puts the number in for %Ln and picks the plural form by it. The list goes in afterwards
    // through arg(), so a percent sign inside a name is not read as a placeholder. The number is
    // at least 2 here, because a single name over the limit was quoted above.
    return tr("%1 and %Ln more", "the names a message names, and how many it leaves unnamed", names.size() - named)
        .arg(list);
}

// Sets the title and tells whether it changed. An equal text returns early without a signal, so
// listeners do not update for nothing.
bool GlobalLanguageHandler::update_errorTitle(const QString &errorTitle)
{
    if (m_errorTitle == errorTitle)
        return false;
    // Stored before the signal goes out, so a slot that reads the member back finds the new text.
    m_errorTitle = errorTitle;
    Q_EMIT errorTitleChanged(m_errorTitle);
    return true;
}

// Follows the same steps as update_errorTitle with its own member and signal. The titles are
// compared separately, so a language that changes only one of them signals only that one.
bool GlobalLanguageHandler::update_successTitle(const QString &successTitle)
{
    if (m_successTitle == successTitle)
        return false;
    m_successTitle = successTitle;
    Q_EMIT successTitleChanged(m_successTitle);
    return true;
}
