/*
 * Maps text numbers to fixed Polish and English interface strings and keeps the language chosen
 * for the process. Numbers 0 to kTableSize − 1 index two parallel arrays directly; any other
 * number is searched for in the kAdded list. Lookup serves both paths and signals a missing text
 * with an empty view. HasText reports that as false, and Text replaces it with a fallback message.
 * SetLanguage changes the language that the one-argument Text uses.
 */
#include "GlobalClasses/TextTable.h"

#include <array>
#include <string_view>

namespace ardelio {

namespace {
// Both arrays have exactly this size. An initialiser list with too many entries fails to compile,
// while a short one leaves empty trailing entries that Lookup treats as missing.
constexpr int kTableSize = 139;

// The program's own texts by number, in UTF-8, as it has always shown them.
constexpr std::array<std::string_view, kTableSize> kPolish = {
    "Ardelio",
    "Edycja pomieszczenia",
    "Wybór bazy mebli",
    "Rodzaj pomieszczenia",
    "Podaj wymiary pomieszczenia",
    "Kliknij aby wybrać typ pomieszczenia",
    "OK",
    "Anuluj",
    "Kliknij lewym przyciskiem na obiekcie aby go zaznaczyć.",
    "Kliknij prawym przyciskiem aby obrócić obiekt.",
    "Proszę czekać. Trwa ładowanie danych ...",
    "Czy na pewno chcesz zamknąć program ?",
    "UWAGA",
    "Pliki",
    "Proszę czekać. Trwa przygotowywanie sceny ...",
    "Cena",
    "Pliki projektów",
    "Zapisz projekt jako...",
    "Plik został pomyślnie zapisany !",
    "Błąd przy zapisie pliku !",
    "Wczytaj projekt...",
    "Zapisz widok 2D jako...",
    "Błąd ładowania",
    "Plik projektu pochodzi z innej wersji programu ! Proszę pobrać najnowszą wersję.",
    "Plik projektu pochodzi z innej wersji bazy mebli !",
    "Plik jest uszkodzony !",
    "Utwórz nowe pomieszczenie",
    "Usuń zaznaczony element",
    "Włącz / wyłącz kontrolę kolizji",
    "Pokaż zestawienie elementów",
    "Wczytaj projekt z dysku",
    "Zapisz projekt na dysku",
    "Zapisz widok na dysk",
    "Rodzaj tekstury",
    "Baza elementów",
    "Informacje",
    "Podnieś obiekt",
    "Opuść obiekt",
    "Nałóż płytki na ścianę",
    "Oddal widok",
    "Przybliż widok",
    "Pomoc",
    "Ten program wymaga dostępu do Internetu.",
    "Status połączenia",
    "Nie udało się połączyć z bazą danych !",
    "PŁYTKI",
    "KOLORY",
    "INNE",
    "Zestawienie elementów wykorzystanych w projekcie:",
    "Zapisz zestawienie na dysku",
    "Zestawienie",
    "Grupa",
    "Nazwa",
    "Liczba",
    "Wartość",
    "Zapisz raport jako...",
    "Zestawienie zostało zapisane !",
    "Nie udało się zapisać zestawienia !",
    "Wygenerowano automatycznie w programie Ardelio",
    "Obsługa kamery w widoku 3D",
    "Lewy przycisk myszy:",
    "obrót kamery",
    "Podwójne kliknięcie na obiekcie:",
    "zaznaczenie obiektu np.: do zmiany kolorów",
    "odznaczenie obiektu",
    "Prawy przycisk myszy:",
    "przesunięcie kamery",
    "Środkowy przycisk myszy",
    "przybliżanie / oddalanie kamery",
    "regulacja odbić na podłodze",
    "Informacje o programie",
    "Producent dołożył wszelkich starań, aby program działał poprawnie, nie ponosi jednak odpowiedzialności "
    "za jego wadliwe funkcjonowanie i ewentualne szkody powstałe w wyniku jego użytkowania.",
    "Ardelio",
    "Kliknij dwukrotnie na ikonie aby wybrać bazę mebli.",
    "Pobieranie bazy płytek...",
    "zakończone",
    "Baza płytek nie została załadowana!",
    "Ładuję dostepną bazę płytek...",
    "Płytki ceramiczne",
    "Płytki",
    "Zestawienie płytek wykorzystanych w projekcie:",
    "Dostępne kolory",
    "Zmień widok",
    "Kliknij dwukrotnie, aby uzyskać szczegołowe informacje",
    "Informacje szczegółowe",
    "Po dokonaniu zmian niezbędne jest zamkniecie programu i uruchomieniu go ponownie!",
    "Zapytaj administratora sieci o ustawienia proxy",
    "Opcje połączenia",
    "Dostępne elementy",
    "Elementy wyposażenia wnętrz",
    "Zapisz widok 3D jako...",
    "Serwer proxy",
    "Adres",
    "Port",
    "Opcje połączenia internetowego",
    "Zobacz profesjonalne programy do projektowania:",
    "Pasy",
    "Fuga",
    "biała",
    "czarna",
    "szara ciemna",
    "szara",
    "szara jasna",
    "beżowa",
    "niebieska",
    "zielona",
    "czerwona",
    "żółta",
    "brązowa",
    "Producent",
    "Ilość",
    "UWAGA ! Podana ilość oraz wartość wykorzystanych materialów ma charakter przybliżony i wymaga "
    "weryfikacji przed dokonaniem zamówienia !",
    "szt",
    "Podgląd",
    "Kolekcja:",
    "Rodzaj:",
    "Jednostka:",
    "Cena (netto):",
    "Szerokość [mm]:",
    "Wysokość [mm]:",
    "Producent:",
    "Nazwa:",
    "Wartość netto",
    "Płytki na całej płaszczyźnie",
    "Nakładanie płytek pojedynczych (tylko sciany)",
    "Informacje o płytce",
    "Wyświetlaj płytki podłogowe",
    "Wyświetlaj płytki ścienne",
    "Wyświetlaj płytki dekoracyjne",
    "Wyswietlaj płytki uniwersalne",
    "Ustawienia płytek",
    "Grubość",
    "Obrót",
    "Nakładanie płytek",
    "Aby nałożyć płytkę na ściany lub podłogę należy wcisnąć lewy przycisk myszy na wybranej płytce i "
    "przeciągnąć ją w na obiekt. Przeciągając płytkę z wciśnietym klawiszem SHIFT można zastępować "
    "pojedyncze płytki na ścianach.",
    "Usuwanie zaznaczonych pojedynczych płytek jest możliwe przy użyciu klawisza DEL",
    "Razem:",
    "Zamknij",
    "Czy na pewno ma zostać załadowany?",
};

// The same texts in English, number for number.
constexpr std::array<std::string_view, kTableSize> kEnglish = {
    "Ardelio",
    "Edit room",
    "Furniture catalogue",
    "Room shape",
    "Enter the room's dimensions",
    "Click to choose the room shape",
    "OK",
    "Cancel",
    "Click an object with the left button to select it.",
    "Click with the right button to turn the object.",
    "Please wait. Loading data ...",
    "Do you really want to close the program?",
    "WARNING",
    "Files",
    "Please wait. Preparing the scene ...",
    "Price",
    "Project files",
    "Save project as...",
    "The file was saved successfully!",
    "Error while saving the file!",
    "Open project...",
    "Save 2D view as...",
    "Loading error",
    "The project file comes from another version of the program! Please download the latest version.",
    "The project file comes from another version of the furniture catalogue!",
    "The file is damaged!",
    "Create a new room",
    "Delete the selected element",
    "Turn collision control on / off",
    "Show the bill of elements",
    "Open a project from disk",
    "Save the project to disk",
    "Save the view to disk",
    "Texture kind",
    "Elements catalogue",
    "Information",
    "Raise object",
    "Lower object",
    "Lay tiles on the wall",
    "Zoom out",
    "Zoom in",
    "Help",
    "This program needs access to the Internet.",
    "Connection status",
    "Could not connect to the database!",
    "TILES",
    "COLOURS",
    "OTHER",
    "Elements used in the project:",
    "Save the bill to disk",
    "Bill of quantities",
    "Group",
    "Name",
    "Count",
    "Value",
    "Save report as...",
    "The bill has been saved!",
    "Could not save the bill!",
    "Generated automatically by Ardelio",
    "Camera controls in the 3D view",
    "Left mouse button:",
    "turn the camera",
    "Double click on an object:",
    "select the object, e.g. to change its colours",
    "deselect the object",
    "Right mouse button:",
    "move the camera",
    "Middle mouse button",
    "zoom the camera in / out",
    "adjust the reflections on the floor",
    "About the program",
    "The maker has taken every care that the program works correctly, but accepts no liability for its "
    "faulty working or for any damage that may arise from its use.",
    "Ardelio",
    "Double-click the icon to choose the furniture catalogue.",
    "Downloading the tile catalogue...",
    "finished",
    "The tile catalogue was not loaded!",
    "Loading the available tile catalogue...",
    "Ceramic tiles",
    "Tiles",
    "Tiles used in the project:",
    "Available colours",
    "Change view",
    "Double-click for details",
    "Details",
    "After making changes the program must be closed and started again!",
    "Ask your network administrator for the proxy settings",
    "Connection options",
    "Available elements",
    "Interior furnishings",
    "Save 3D view as...",
    "Proxy server",
    "Address",
    "Port",
    "Internet connection options",
    "See professional design programs:",
    "Bands",
    "Grout",
    "white",
    "black",
    "dark grey",
    "grey",
    "light grey",
    "beige",
    "blue",
    "green",
    "red",
    "yellow",
    "brown",
    "Producer",
    "Quantity",
    "NOTE! The quantities and values of the materials used are approximate and must be checked before "
    "ordering!",
    "pcs",
    "Preview",
    "Collection:",
    "Kind:",
    "Unit:",
    "Price (net):",
    "Width [mm]:",
    "Height [mm]:",
    "Producer:",
    "Name:",
    "Net value",
    "Tiles over the whole surface",
    "Laying single tiles (walls only)",
    "Tile information",
    "Show floor tiles",
    "Show wall tiles",
    "Show decor tiles",
    "Show universal tiles",
    "Tile settings",
    "Thickness",
    "Rotation",
    "Laying tiles",
    "To lay a tile on the walls or the floor, press the left mouse button on the chosen tile and drag it "
    "onto the object. Dragging a tile with the SHIFT key held replaces single tiles on the walls.",
    "Selected single tiles can be removed with the DEL key",
    "Total:",
    "Close",
    "Do you really want it to be loaded?",
};

// Texts added beyond the original table, from kFirstAddedText on.
struct AddedText {
    // The text's number. Every number here lies outside 0 to kTableSize − 1, because numbers in
    // that range are answered from the arrays before this list is searched.
    int number;
    std::string_view polish;
    std::string_view english;
};
// Searched linearly in this order, so when a number appears twice the earlier entry wins.
// TextNumbers also lists the numbers in this order.
constexpr AddedText kAdded[] = {
    {1000,
     "Znaleziono projekt z niezapisanymi zmianami, pozostawiony przez nieoczekiwanie zakończony program. "
     "Czy przywrócić ten projekt?",
     "A design with unsaved changes was left behind when the program ended unexpectedly. Do you want to "
     "restore it?"},
    {1001, "(bez nazwy)", "(untitled)"},
    {1002, "Plik", "File"},
    {1003, "Edycja", "Edit"},
    {1004, "Widok", "View"},
    {1005, "Ostatnie projekty", "Recent projects"},
    {1006, "Ilość z naddatkiem", "Quantity with allowance"},
    {1007, "Opakowania", "Boxes"},
    {1008, "Ilość w opakowaniach", "Quantity in boxes"},
    {1009, "Całe", "Whole"},
    {1010, "Cięte", "Cut"},
    {1011, "Zamówienie płytek w pełnych opakowaniach (naddatek na docinki i straty",
     "Tiles to order in full boxes (allowance for cuts and waste"},
    {1012, "Podaj cenę elementu", "Enter the element's price"},
};

// A function-local static, created on the first call. It holds Polish until SetLanguage is called.
Language& ChosenLanguage() {
    static Language language = Language::Polish;
    return language;
}

// Examples: (English, 7) indexes kEnglish and gives "Cancel". (Polish, 1002) misses the arrays and
// finds "Plik" in kAdded. Both 500 and −1 match neither and give an empty view.
std::string_view Lookup(Language language, int number) {
    // Any language other than English reads the Polish array; the added texts below follow the
    // same rule.
    if (number >= 0 && number < kTableSize)
        return (language == Language::English ? kEnglish : kPolish)[static_cast<std::size_t>(number)];
    for (const AddedText& added : kAdded)
        if (added.number == number) return language == Language::English ? added.english : added.polish;
    // An empty view is the only signal that a text is missing, so an entry holding empty text
    // counts as missing too.
    return {};
}

}  // namespace

// Affects every later call of the one-argument Text.
void SetLanguage(Language language) {
    ChosenLanguage() = language;
}

Language CurrentLanguage() {
    return ChosenLanguage();
}

bool HasText(Language language, int number) {
    // False both for an unknown number and for an entry whose text is empty.
    return !Lookup(language, number).empty();
}

std::string Text(Language language, int number) {
    const std::string_view text = Lookup(language, number);
    // The fallback is the same English message in either language, so the result is never an empty
    // string.
    return text.empty() ? std::string("No translation") : std::string(text);
}

// Uses the language last given to SetLanguage, or Polish before any such call.
std::string Text(int number) {
    return Text(ChosenLanguage(), number);
}

std::vector<int> TextNumbers() {
    // Lists 0 to kTableSize − 1 and then each kAdded number, 139 + 13 = 152 numbers in all. A
    // number is listed whether or not its text is empty.
    std::vector<int> numbers;
    for (int number = 0; number < kTableSize; ++number)
        numbers.push_back(number);
    // The added numbers follow in list order, not sorted, so the result is ascending only while
    // kAdded is kept in ascending order.
    for (const AddedText& added : kAdded)
        numbers.push_back(added.number);
    return numbers;
}

}  // namespace ardelio
