import QtQuick
import Tarvine

// The template gallery's page: an empty page until the gallery lands.
Item {
}
