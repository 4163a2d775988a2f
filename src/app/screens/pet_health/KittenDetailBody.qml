import QtQuick
import Quillo
// The components below are made by loaders of other files and reach this
// file's ids, which qmllint cannot follow (bound components may not be
// made outside their own file).
// qmllint disable unqualified

// The loaded record, top to bottom in the model's order: the offline banner,
// the information card, the weight history and each section that has
// something to show; sections not shown are not built.
Column {
    id: root
    // A map from the model: read as a plain object.
    readonly property var weightData: root.model.weight
    required property KittenHealthDetailScreenModel model
    readonly property var texts: root.model.texts
    readonly property var items: root.model.items

    function shows(kind) { return root.items.indexOf(kind) >= 0 }

    objectName: "kittenDetailBody"
    spacing: 14

    KittenDetailOfflineBanner {
        width: root.width
        visible: root.shows("offline")
        text: root.texts.offlineBanner
    }
    KittenInformationCard {
        width: root.width
        model: root.model.card
    }
    KelvixSectionCard {
        objectName: "kittenDetailWeight"
        width: root.width
        title: root.texts.weightHistory
        iconName: "weight_scale"
        iconColor: "#F38FB6"
        Text {
            objectName: "kittenDetailWeightEmpty"
            visible: root.weightData.hasPoints !== true
            textFormat: Text.PlainText
            text: root.weightData.emptyText || ""
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#757575"
        }
        KelvixTrendChart {
            objectName: "kittenDetailWeightChart"
            width: parent.width
            points: root.weightData.points || []
            statLines: root.weightData.statLines || []
            axisTitle: root.texts.weightAxis
            dataButtonLabel: root.texts.weightHistory
            areaLabel: root.texts.areaChart
            barLabel: root.texts.barChart
            accent: root.model.accent
            opensData: true
            baselineLower: root.weightData.baselineLower
            baselineUpper: root.weightData.baselineUpper
            axisUnit: KelvixTrendPlot.Grams
            onShowData: root.model.openWeightData()
        }
    }
    Loader {
        width: root.width
        active: root.shows("vitals") && root.model.vitals !== null
        visible: active
        sourceComponent: KelvixSectionCard {
            objectName: "kittenDetailVitals"
            title: root.texts.restingVitals
            iconName: "heart_outline"
            iconColor: "#0EA5E9"
            KittenVitalsSection {
                width: parent.width
                model: root.model.vitals
            }
        }
    }
    KelvixSectionCard {
        objectName: "kittenDetailVaccinations"
        width: root.width
        visible: root.shows("vaccinations")
        title: root.texts.vaccinations
        iconName: "vaccine"
        iconColor: "#22C55E"
        KelvixCompactRows { rows: root.model.vaccinationRows }
    }
    KelvixSectionCard {
        objectName: "kittenDetailBloodTests"
        width: root.width
        visible: root.shows("bloodTests")
        title: root.texts.bloodTests
        iconName: "drop"
        iconColor: "#DC2626"
        KelvixCompactRows {
            objectName: "kittenDetailBloodTestRows"
            rows: root.model.bloodTestRows
            tappable: true
            onTapped: (index) => root.model.openBloodTest(root.model.bloodTestRows[index].id)
        }
    }
    Loader {
        width: root.width
        active: root.shows("activity")
        visible: active
        sourceComponent: KittenDetailActivitySection { model: root.model }
    }
    KelvixSectionCard {
        objectName: "kittenDetailEvents"
        width: root.width
        visible: root.shows("events")
        title: root.texts.events
        iconName: "calendar"
        iconColor: "#F59E0B"
        KelvixCompactRows { rows: root.model.eventRows }
    }
    KelvixSectionCard {
        objectName: "kittenDetailNotes"
        width: root.width
        visible: root.shows("notes")
        title: root.texts.notes
        iconName: "sticky_note"
        iconColor: "#8B5CF6"
        KittenDetailNotes { width: parent.width; notes: root.model.noteRows }
    }
    Loader {
        width: root.width
        active: root.shows("comparison")
        visible: active
        sourceComponent: KittenDetailComparisonSection { model: root.model }
    }
    KittenDetailReportsSection {
        width: root.width
        model: root.model
    }
}
