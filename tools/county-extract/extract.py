#!/usr/bin/python3
"""Writes the county figure extracts under data/county-figures/ from the
publishers' files, and extracts.csv naming each original file, its release and
SHA-256 and this command.

    tools/county-extract/extract.py SOURCES OUT

SOURCES holds the byte copies in their publisher folders (usda-rucc-2023/,
cdc-svi-2022-county/, ...). Only the columns the free pack reads are kept, under
the publishers' own column names and codes; matching codes to counties is the
builder's work. An original whose checksum differs is refused: another release
must be looked at before it replaces these figures.

Needs Debian's python3-openpyxl for the ERS workbooks. Deterministic."""
import csv
import hashlib
import io
import os
import re
import sys
from collections import OrderedDict

COMMAND = "tools/county-extract/extract.py SOURCES data/county-figures"

# folder/file: (release, sha256, encoding)
ORIGINALS = {
    "usda-rucc-2023/Ruralurbancontinuumcodes2023.csv":
        ("USDA ERS Rural-Urban Continuum Codes 2023",
         "ff5ea8207f5536df44edef0a1cf13444404d49c934d891630070992ab9b31103", "latin-1"),
    "cdc-svi-2022-county/SVI_2022_US_county.csv":
        ("CDC/ATSDR Social Vulnerability Index 2022, counties",
         "dbaea30c1e174e5aa724d6334baad55b22282b903fff2928a2eae2f32fbfd3e0", "utf-8-sig"),
    "acs5-2019-2023-s1901-income/ACSST5Y2023.S1901-Data.csv":
        ("Census ACS 2019-2023 5-year, table S1901",
         "bc4ba6b0f47660db8a4ee6c04cf70b5a5ae9221756f8726541f66a879bd99bb0", "utf-8-sig"),
    "usda-ers-county-data-2023/PovertyEstimates.xlsx":
        ("USDA ERS county data (SAIPE 2021), data as of June 16, 2023",
         "0796d42c6f214ee1c8d4b3f01822ea215ca9d58b6c6ea76990d8bcf7d52c8115", None),
    "usda-ers-county-data-2023/Unemployment.xlsx":
        ("USDA ERS county data (BLS LAUS 2000-2022), data as of June 16, 2023",
         "67baf086db425373b174be538dadbc0365c8d4c4f75fbbc78d3c4c8d749aa8b5", None),
    "noaa-cag-county-annual/county_precip.csv":
        ("NOAA NCEI Climate at a Glance, county precipitation, 1901-2000 mean",
         "0f9d7cb2b70f125c02648b1ee4f2119ce620fbdc64f003fd164ef31421cbe4c7", "utf-8-sig"),
    "noaa-cag-county-annual/county_precip_AK.csv":
        ("NOAA NCEI Climate at a Glance, Alaska county precipitation, 1925-2000 mean",
         "394181b4a09b6cf64b209c90f3a565d231d30cfb6883a7497159c6d0941ba69e", "utf-8-sig"),
    "noaa-cag-county-annual/county_precip_HI.csv":
        ("NOAA NCEI Climate at a Glance, Hawaii county precipitation, 1991-2020 mean",
         "9a464fb982a9f5954d2c0b8d054e941aa847aea48bc75ada8b473d392d03e2af", "utf-8-sig"),
    "noaa-cag-county-annual/county_temp.csv":
        ("NOAA NCEI Climate at a Glance, county temperature, 1901-2000 mean",
         "305ddf821125542b7a3dbbbf15eafa383f4a04c1386d1e9814158d55d98aafbe", "utf-8-sig"),
    "noaa-cag-county-annual/county_temp_AK.csv":
        ("NOAA NCEI Climate at a Glance, Alaska county temperature, 1925-2000 mean",
         "687b8f8f316d49fa7f5dca93d8254008f1ccbb433db595cdefcb712fb9c0dad3", "utf-8-sig"),
    "noaa-cag-county-annual/county_temp_HI.csv":
        ("NOAA NCEI Climate at a Glance, Hawaii county temperature, 1991-2020 mean",
         "fb3d69930ecfa26b89ca8470ba5c812ee3a8beeb00cb5073318124c0d60d30ee", "utf-8-sig"),
    "medsl-countypres-2020/countypres_2020.csv":
        ("MIT Election Data + Science Lab, County Presidential Election Returns, 2020 rows, version 20220315",
         "eb0e9491bfc51efd43b1a273845980da1dacac96cd73eb53c450582454b58644", "utf-8-sig"),
}


class ExtractError(Exception):
    pass


def read_original(sources, name):
    path = os.path.join(sources, name)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ExtractError(f"{path}: {e.strerror}")
    want = ORIGINALS[name][1]
    got = hashlib.sha256(data).hexdigest()
    if got != want:
        raise ExtractError(f"{path}: SHA-256 {got}, expected {want} (another release?)")
    return data


def csv_rows(sources, name):
    text = read_original(sources, name).decode(ORIGINALS[name][2])
    return list(csv.reader(io.StringIO(text, newline="")))


def records(rows, header_at=0):
    header = rows[header_at]
    out = []
    for n, r in enumerate(rows[header_at + 1:], start=header_at + 2):
        if not any(r):
            continue
        if len(r) != len(header):
            raise ExtractError(f"line {n}: {len(r)} cells, header {len(header)}")
        out.append(dict(zip(header, r)))
    return out


def workbook_records(sources, name, header_cell):
    """Rows of the workbook's first sheet below the header row whose first
    cell is header_cell."""
    import openpyxl  # only the ERS workbooks need it
    data = read_original(sources, name)
    wb = openpyxl.load_workbook(io.BytesIO(data), read_only=True, data_only=True)
    rows = list(wb.worksheets[0].iter_rows(values_only=True))
    at = next((i for i, r in enumerate(rows) if r and r[0] == header_cell), None)
    if at is None:
        raise ExtractError(f"{name}: no header row starting {header_cell}")
    header = rows[at]
    return [dict(zip(header, r)) for r in rows[at + 1:] if r and r[0] is not None]


def one_decimal(v, where):
    """The workbooks store one-decimal rates as binary floats (7.6 reads as
    7.600000000000001); write the published figure, and refuse anything that
    is not one."""
    if v is None:
        return ""
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        raise ExtractError(f"{where}: {v!r} is not a number")
    r = round(v, 1)
    if abs(v - r) > 1e-9:
        raise ExtractError(f"{where}: {v!r} has more than one decimal")
    return f"{r:.1f}"


def number_text(v, where):
    if not re.fullmatch(r"-?\d+(\.\d+)?", v):
        raise ExtractError(f"{where}: {v!r} is not a number")
    return v


def rucc(sources):
    name = "usda-rucc-2023/Ruralurbancontinuumcodes2023.csv"
    by = OrderedDict()
    for r in records(csv_rows(sources, name)):
        row = by.setdefault(r["FIPS"], {"FIPS": r["FIPS"], "State": r["State"], "County_Name": r["County_Name"],
                                        "Population_2020": "", "RUCC_2023": ""})
        if r["Attribute"] in ("Population_2020", "RUCC_2023"):
            row[r["Attribute"]] = number_text(r["Value"], f"{name} {r['FIPS']} {r['Attribute']}")
    return [name], ["FIPS", "State", "County_Name", "Population_2020", "RUCC_2023"], list(by.values())


def svi(sources):
    name = "cdc-svi-2022-county/SVI_2022_US_county.csv"
    cols = ["FIPS", "ST_ABBR", "COUNTY", "AREA_SQMI"]
    rows = [{c: r[c] for c in cols} for r in records(csv_rows(sources, name))]
    for r in rows:
        number_text(r["AREA_SQMI"], f"{name} {r['FIPS']} AREA_SQMI")
    return [name], cols, rows


def acs(sources):
    name = "acs5-2019-2023-s1901-income/ACSST5Y2023.S1901-Data.csv"
    rows = csv_rows(sources, name)
    cols = ["GEO_ID", "NAME", "S1901_C01_012E"]
    # The second row holds the labels, not a place.
    out = [{c: r[c] for c in cols} for r in records(rows)[1:]]
    for r in out:
        if r["S1901_C01_012E"] != "-":  # "-": too few sample cases for an estimate
            number_text(r["S1901_C01_012E"], f"{name} {r['GEO_ID']}")
    return [name], cols, out


def ers(sources, name, cols, rate):
    out = []
    for r in workbook_records(sources, name, "FIPS_Code"):
        row = {c: ("" if r[c] is None else str(r[c])) for c in cols[:-1]}
        row[rate] = one_decimal(r[rate], f"{name} {r['FIPS_Code']} {rate}")
        out.append(row)
    return [name], cols, out


def poverty(sources):
    cols = ["FIPS_Code", "Stabr", "Area_name", "PCTPOVALL_2021"]
    return ers(sources, "usda-ers-county-data-2023/PovertyEstimates.xlsx", cols, "PCTPOVALL_2021")


def unemployment(sources):
    cols = ["FIPS_Code", "State", "Area_Name", "Unemployment_rate_2022"]
    return ers(sources, "usda-ers-county-data-2023/Unemployment.xlsx", cols, "Unemployment_rate_2022")


def noaa(sources):
    """The long-term mean columns of the annual files; the single-year
    column is not kept (its year is uncertain in these copies)."""
    names = []
    by = OrderedDict()
    for part in ("", "_AK", "_HI"):
        for kind, col in (("precip", "precipitation_mean_in"), ("temp", "temperature_mean_f")):
            name = f"noaa-cag-county-annual/county_{kind}{part}.csv"
            names.append(name)
            rows = csv_rows(sources, name)
            mean_col = rows[0][-1]
            m = re.fullmatch(r"(\d{4})-(\d{4}) Mean", mean_col)
            if not m:
                raise ExtractError(f"{name}: last column {mean_col!r} is not a base-period mean")
            for r in records(rows):
                row = by.setdefault(r["ID"], {"ID": r["ID"], "Name": r["Name"], "base_period": f"{m[1]}-{m[2]}",
                                             "precipitation_mean_in": "", "temperature_mean_f": ""})
                if row["Name"] != r["Name"] or row["base_period"] != f"{m[1]}-{m[2]}":
                    raise ExtractError(f"{name}: {r['ID']} differs between the files")
                row[col] = number_text(r[mean_col], f"{name} {r['ID']}")
    cols = ["ID", "Name", "base_period", "precipitation_mean_in", "temperature_mean_f"]
    return names, cols, list(by.values())


def medsl(sources):
    """Votes summed over the vote modes of each county (some states report
    only a TOTAL row, others one row per mode); the sum is checked against
    the file's own county total."""
    name = "medsl-countypres-2020/countypres_2020.csv"
    by = OrderedDict()
    for r in records(csv_rows(sources, name)):
        if r["year"] != "2020" or r["office"] != "US PRESIDENT":
            raise ExtractError(f"{name}: unexpected row {r['year']} {r['office']}")
        key = (r["state_po"], r["county_fips"], r["county_name"])
        row = by.setdefault(key, {"state_po": key[0], "county_fips": key[1], "county_name": key[2],
                                  "republican": 0, "democrat": 0, "all": 0, "totalvotes": r["totalvotes"]})
        if row["totalvotes"] != r["totalvotes"]:
            raise ExtractError(f"{name}: {key} has two county totals")
        votes = int(r["candidatevotes"])
        row["all"] += votes
        if r["party"] == "REPUBLICAN":
            row["republican"] += votes
        elif r["party"] == "DEMOCRAT":
            row["democrat"] += votes
    out = []
    for key, row in by.items():
        if row["all"] != int(row["totalvotes"]):
            raise ExtractError(f"{name}: {key} votes add up to {row['all']}, the file's total is {row['totalvotes']}")
        del row["all"]
        out.append({k: str(v) for k, v in row.items()})
    return [name], ["state_po", "county_fips", "county_name", "republican", "democrat", "totalvotes"], out


EXTRACTS = [
    ("rucc-2023.csv", rucc),
    ("svi-2022-land-area.csv", svi),
    ("acs-2019-2023-income.csv", acs),
    ("saipe-2021-poverty.csv", poverty),
    ("laus-2022-unemployment.csv", unemployment),
    ("noaa-climate-means.csv", noaa),
    ("medsl-president-2020.csv", medsl),
]


def write_csv(path, cols, rows):
    buf = io.StringIO(newline="")
    w = csv.DictWriter(buf, fieldnames=cols, lineterminator="\n")
    w.writeheader()
    w.writerows(rows)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(buf.getvalue())
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        print("usage: extract.py SOURCES OUT", file=sys.stderr)
        return 2
    sources, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    manifest = []
    try:
        for file, make in EXTRACTS:
            names, cols, rows = make(sources)
            write_csv(os.path.join(out, file), cols, rows)
            print(f"extract: {file}: {len(rows)} rows")
            for name in names:
                release, sha, _ = ORIGINALS[name]
                manifest.append({"extract": file, "original": name, "release": release, "sha256": sha,
                                 "command": COMMAND})
    except ExtractError as e:
        print(f"extract: {e}", file=sys.stderr)
        return 1
    write_csv(os.path.join(out, "extracts.csv"), ["extract", "original", "release", "sha256", "command"], manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
