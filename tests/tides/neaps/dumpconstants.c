/* Prints a station's constants from a harmonics file (TCD) as one line of JSON: name, zone
   offset, units, datum offset and each constituent's speed, amplitude (metres) and phase
   (degrees), for feeding another predictor. With --subs, lists the subordinate stations. */
#include <tcd.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <math.h>
int main(int argc, char** argv) {
    if (!open_tide_db(argv[1])) return 1;
    DB_HEADER_PUBLIC h = get_tide_db_header();
    if (argc == 3 && strcmp(argv[2], "--subs") == 0) {
        TIDE_RECORD r;
        for (NV_INT32 i = 0; i < (NV_INT32)h.number_of_records; i++) {
            read_tide_record(i, &r);
            if (r.header.record_type == 2 && r.header.reference_station >= 0) {
                TIDE_RECORD ref; read_tide_record(r.header.reference_station, &ref);
                printf("%d|%s|ref=%s|mult %g %g add %g %g|min %d %d|units %s\n", i, r.header.name, ref.header.name,
                    r.max_level_multiply, r.min_level_multiply, r.max_level_add, r.min_level_add,
                    r.max_time_add, r.min_time_add, get_level_units(r.level_units));
            }
        }
        return 0;
    }
    NV_INT32 n = search_station(argv[2]);
    TIDE_RECORD r;
    /* exact name */
    n = -1;
    for (NV_INT32 i = 0; i < (NV_INT32)h.number_of_records; i++) {
        read_tide_record(i, &r);
        if (strcmp(r.header.name, argv[2]) == 0) { n = i; break; }
    }
    if (n < 0) return 2;
    double toMetres = strcmp(get_level_units(r.level_units), "feet") == 0 ? 0.3048 : 1.0;
    int zh = r.zone_offset / 100, zm = r.zone_offset % 100;
    double z = zh + zm / 60.0;
    printf("{\"name\": \"%s\", \"zone_offset\": %d, \"units\": \"%s\", \"datum_offset_m\": %.6f, \"constituents\": [",
           r.header.name, r.zone_offset, get_level_units(r.level_units), r.datum_offset * toMetres);
    int first = 1;
    for (NV_U_INT32 i = 0; i < h.constituents; i++) {
        if (r.amplitude[i] <= 0) continue;
        double speed = get_speed(i);
        double g = fmod(r.epoch[i] - speed * z, 360.0); if (g < 0) g += 360;
        printf("%s{\"name\": \"%s\", \"speed\": %.7f, \"amplitude\": %.6f, \"phase\": %.4f}", first ? "" : ", ",
               get_constituent(i), speed, r.amplitude[i] * toMetres, g);
        first = 0;
    }
    printf("]}\n");
    return 0;
}
