#!/usr/bin/env python3
"""Writes the seeds of the users fuzz target (tests/fuzz/corpus/users/) from their intent.

Each seed is a profiles folder and its list, said as folders, links and entries; the byte layout is
the one users_fuzz.cpp documents. Run it from anywhere; it rewrites the seeds it knows by name and
leaves other files of the corpus (findings kept as they were found) alone.
    python3 tests/fuzz/users_seeds.py [--dir FOLDER]
"""
import argparse
import pathlib

NUMBERS = [0, 1, 2, 3, 4, 5, 7, 2147483647]
# The last is no name.
PLAYERS = ["Ann", "Bob", "Dan", "Eve", "Zoe", "Kit", "Lee", ""]
NEXT_NUMBERS = [0, 3, 7, 2147483647]
LOSSES = {"none": 0, "damaged": 1, "lost": 2, "both_lost": 3}
SPELLINGS = {"written": 0, "zero": 1, "zeros": 2, "removed": 3}
KINDS = {"folder": 0, "link": 1, "file": 2, "link_out": 3}
PROFILES = {"reads": 0, "cut": 1, "none": 2, "damaged": 3}
LISTS = {"ids": 0, "bad": 1, "both": 2}
FORMS = {"profiles": 0, "elsewhere": 1, "bare": 2, "outside": 3}
REMOVAL = ".removed"


def child_name(byte):
    """The name a number and spelling byte makes."""
    number = str(NUMBERS[byte & 7])
    return [number, "0" + number, "00" + number, number + REMOVAL][(byte >> 3) & 3]


def spelled(name):
    """The number and spelling byte of a child's name: "5", "05", "005" or "5.removed"."""
    return next(byte for byte in range(32) if child_name(byte) == name)


def contents(player, profile="reads", game=True):
    return PLAYERS.index(player) | PROFILES[profile] << 3 | (0x20 if game else 0)


def folder(name, player="Ann", profile="reads", game=True):
    return bytes([spelled(name) | KINDS["folder"] << 5, contents(player, profile, game)])


def link(name, target, absolute=False):
    return bytes([spelled(name) | KINDS["link"] << 5 | (0x80 if absolute else 0), spelled(target)])


def link_out(name, number, player="Ann", profile="reads", game=True, made=True, relative=False):
    target = NUMBERS.index(number) | (0 if made else 0x08) | (0x10 if relative else 0)
    return bytes([spelled(name) | KINDS["link_out"] << 5, target, contents(player, profile, game)])


def file(name):
    return bytes([spelled(name) | KINDS["file"] << 5])


def entry(player, name, lists="ids", form="profiles"):
    """name: a child's name, or "" and "letters" for a folder that names no number."""
    if name in ("", "letters"):
        return bytes([PLAYERS.index(player) | LISTS[lists] << 3 | FORMS[form] << 5 | 0x80, int(name != "")])
    return bytes([PLAYERS.index(player) | LISTS[lists] << 3 | FORMS[form] << 5, spelled(name)])


def seed(children=(), entries=(), ids_missing=False, ids_damaged=False, remove=None, next_number=0, loss="none"):
    """remove: the player removed after the start, by name among those users.id names ("Nobody":
    one it does not), or by its index among those the start lists; loss: how the list is lost
    after the removal."""
    assert len(children) < 8 and len(entries) < 8
    names = sorted({PLAYERS[e[0] & 7] for e in entries if (e[0] >> 3) & 3 != LISTS["bad"]} - {""})
    if remove is None:
        removal = 0x08
    elif isinstance(remove, int):
        removal = remove
    else:
        removal = len(names) if remove == "Nobody" else names.index(remove)
    removal |= NEXT_NUMBERS.index(next_number) << 4 | LOSSES[loss] << 6
    layout = len(children) | len(entries) << 3 | (0x40 if ids_missing else 0) | (0x80 if ids_damaged else 0)
    return bytes([layout, removal]) + b"".join(children) + b"".join(entries)


SEEDS = {}
# ---- Each a way the list once lost, took or gave away a player's folder ----

# A set-aside folder put back under a fresh number, the start cut after that rename.
SEEDS["put_back_under_a_fresh_number"] = seed(
    [folder("0", "Zoe"), folder("1", "Bob"), folder("1.removed", "Eve", "cut")],
    [entry("Zoe", "0"), entry("Bob", "1"), entry("Eve", "1.removed")])
# A link renamed together with its target leads nowhere.
SEEDS["link_respelled_with_its_target"] = seed(
    [folder("05", "Eve"), link("02", "05")], [entry("Eve", "02")])
SEEDS["link_respelled_with_its_target_cut_profile"] = seed(
    [folder("05", "Eve", "cut"), link("02", "05")], [entry("Eve", "02")])
SEEDS["set_aside_link_respelled_with_its_target"] = seed(
    [folder("05", "Eve"), link("2.removed", "05")], [entry("Eve", "2.removed")])
# A folder spelled with leading zeros whose number is held in another way.
SEEDS["zeros_whose_number_is_another_players"] = seed(
    [folder("007", "Ann"), folder("7", "Bob")], [entry("Ann", "007"), entry("Bob", "7")])
SEEDS["zeros_whose_number_is_an_unlisted_folder"] = seed(
    [folder("007", "Ann"), folder("7", "Bob", "none", game=False)], [entry("Ann", "007")])
SEEDS["zeros_whose_number_is_a_file"] = seed([folder("007", "Ann"), file("7")], [entry("Ann", "007")])
SEEDS["zeros_beside_an_empty_stray"] = seed(
    [folder("007", "Ann"), folder("07", "Bob", "none", game=False)], [entry("Ann", "007")])
SEEDS["zeros_of_two_players_one_number"] = seed(
    [folder("007", "Ann"), folder("07", "Dan")], [entry("Ann", "007"), entry("Dan", "07")])
SEEDS["link_to_an_unmade_number_beside_zeros"] = seed(
    [link("01", "4"), folder("04", "Eve")], [entry("Bob", "01"), entry("Eve", "04")])
# A removal cut before the list is written: whole or not done.
SEEDS["removal_cut_with_a_hinted_folder_set_aside"] = seed(
    [folder("1.removed", "Eve"), folder("2.removed", "Eve", "cut")],
    [entry("Eve", "1"), entry("Eve", "2", "bad")])
SEEDS["removal_of_a_player_with_a_hinted_folder"] = seed(
    [folder("1", "Eve"), folder("2", "Eve", "cut")], [entry("Eve", "1"), entry("Eve", "2", "bad")], remove="Eve")
SEEDS["removal_cut_between_a_folder_and_its_link"] = seed(
    [link("2", "1"), folder("1.removed", "Eve", "cut")], [entry("Eve", "2")])
SEEDS["removal_of_a_player_behind_a_link"] = seed(
    [link("2", "1"), folder("1", "Eve", "cut")], [entry("Eve", "2")], remove="Eve")
# A folder whose profile does not read belongs to the entry that names it by its own name.
SEEDS["unreadable_folder_reached_first_by_a_link"] = seed(
    [link("2", "1"), folder("0", "Zoe"), folder("1", "Bob", "cut")],
    [entry("Eve", "2"), entry("Zoe", "0"), entry("Bob", "1")])
SEEDS["unreadable_folder_reached_first_by_a_set_aside_link"] = seed(
    [link("4.removed", "1"), folder("0", "Zoe"), folder("1", "Bob", "cut")],
    [entry("Eve", "4.removed"), entry("Zoe", "0"), entry("Bob", "1")])
SEEDS["unreadable_link_out_reached_first_by_a_link"] = seed(
    [link("2", "3"), link_out("3", 3, "Bob", "cut")], [entry("Eve", "2"), entry("Bob", "3")])

# ---- Cases the earlier seeds held, each said again ----

SEEDS["empty"] = b""
SEEDS["claims_per_folder_link_to_zero"] = seed(
    [folder("0", "Ann"), link("1", "0")], [entry("Ann", "0"), entry("Bob", "1")])
SEEDS["damaged_list_saved_game_folder"] = seed(
    [folder("0", "Ann"), folder("1", "Bob", "none")], [entry("Ann", "0"), entry("Bob", "1")], ids_damaged=True)
SEEDS["entry_naming_next_number"] = seed([folder("0", "Ann")], [entry("Ann", "0"), entry("Bob", "3")], next_number=3)
SEEDS["entry_without_folder_empty"] = seed([folder("0", "Ann")], [entry("Ann", "")])
SEEDS["entry_without_folder_letters"] = seed([folder("0", "Ann")], [entry("Ann", "letters")])
SEEDS["entry_without_number"] = seed([folder("1", "Ann", "cut")], [entry("Ann", "letters", form="bare")])
SEEDS["entry_without_name_at_a_number_a_file_holds"] = seed([file("1")], [entry("", "1"), entry("Ann", "0")])
SEEDS["entry_without_name_beside_a_cut_profile"] = seed(
    [folder("1", "Ann", "cut"), folder("2", "Bob")], [entry("", "1"), entry("Bob", "2")])
SEEDS["folder_named_twice"] = seed([folder("1", "Ann")], [entry("Ann", "1"), entry("Bob", "1")])
SEEDS["folder_with_a_leading_zero"] = seed([folder("01", "Ann")], [entry("Ann", "01")])
SEEDS["folder_with_a_leading_zero_beside_its_number"] = seed(
    [folder("01", "Ann"), folder("1", "Bob")], [entry("Ann", "01"), entry("Bob", "1")])
SEEDS["leading_zero_folders_respelled_together"] = seed(
    [folder("01", "Ann"), folder("02", "Bob")], [entry("Ann", "01"), entry("Bob", "02")])
SEEDS["link_loop_between_two"] = seed([link("1", "2"), link("2", "1")], [entry("Ann", "1")])
SEEDS["link_loop_listed"] = seed([link("1", "1")], [entry("Ann", "1")], remove="Ann")
SEEDS["link_made_before_the_folder_it_leads_to"] = seed(
    [link("1", "2"), folder("2", "Bob", "cut")], [entry("Bob", "1")])
SEEDS["link_out_before_its_folder"] = seed(
    [link_out("2", 2, "Ann"), folder("1", "Bob")], [entry("Ann", "2"), entry("Bob", "1")])
SEEDS["link_out_named_once_removed"] = seed([link_out("1", 1, "Ann")], [entry("Ann", "1")], remove="Ann")
SEEDS["link_out_named_twice_goes_by_its_profile"] = seed(
    [link_out("1", 1, "Ann", relative=True)], [entry("Bob", "1"), entry("Ann", "1")])
SEEDS["link_out_to_nothing_listed"] = seed([link_out("1", 1, made=False)], [entry("Ann", "1")])
SEEDS["link_to_a_listed_folder"] = seed([folder("1", "Ann"), link("2", "1")], [entry("Ann", "1"), entry("Bob", "2")])
SEEDS["link_to_a_listed_folder_cut_profile"] = seed(
    [folder("1", "Ann", "cut"), link("2", "1")], [entry("Ann", "1"), entry("Bob", "2")])
SEEDS["link_to_a_number_not_made_listed_alone"] = seed([link("1", "3")], [entry("Ann", "1")])
SEEDS["link_to_a_number_not_made_yet"] = seed([link("1", "3", absolute=True)], [entry("Ann", "1"), entry("Bob", "3")])
SEEDS["link_to_an_unlisted_profile"] = seed([folder("1", "Bob"), link("2", "1")], [entry("Ann", "2")])
SEEDS["links_to_one_number_not_made_shared_by_none"] = seed(
    [folder("0", "Ann"), link("1", "3"), link("2", "3")], [entry("Ann", "0")])
SEEDS["listed_number_held_by_a_file"] = seed([file("1")], [entry("Ann", "1")])
SEEDS["next_number_189_byte_list"] = seed(
    [folder("0", "Ann"), folder("1", "Bob")],
    [entry("Ann", "0", form="elsewhere"), entry("Bob", "1", form="elsewhere"), entry("Dan", "2", form="elsewhere"),
     entry("Eve", "3", form="outside"), entry("Zoe", "4", form="outside")], next_number=7)
SEEDS["next_number_last_folder_made"] = seed(
    [folder("2147483647", "Ann")], [entry("Ann", "2147483647")], next_number=2147483647)
SEEDS["next_number_last_folder_unmade"] = seed([], [entry("Ann", "2147483647")], next_number=2147483647)
SEEDS["old_path_listed_first"] = seed(
    [folder("1", "Ann"), folder("2", "Bob")], [entry("Ann", "1", form="elsewhere"), entry("Bob", "2")])
SEEDS["one_name_twice_removed"] = seed(
    [folder("0", "Ann"), folder("1", "Ann")], [entry("Ann", "0"), entry("Ann", "1"), entry("Bob", "2")], remove="Ann")
SEEDS["one_name_twice_removed_then_list_damaged"] = seed(
    [folder("0", "Ann"), folder("1", "Ann", "cut")], [entry("Ann", "0"), entry("Ann", "1")], remove="Ann",
    loss="damaged")
SEEDS["plain_file_of_a_free_number"] = seed([folder("0", "Ann"), file("3")], [entry("Ann", "0")], next_number=3)
SEEDS["removal_beside_a_plain_file_set_aside"] = seed(
    [folder("1", "Ann"), file("1.removed")], [entry("Ann", "1")], remove="Ann")
SEEDS["removal_keeps_the_set_aside_folder_an_entry_names"] = seed(
    [folder("1", "Ann"), folder("2.removed", "Bob")], [entry("Ann", "1"), entry("Bob", "2.removed")], remove="Ann")
SEEDS["remove_unlisted_name_writes_nothing"] = seed(
    [folder("0", "Ann"), folder("1", "Bob", "cut")], [entry("Ann", "0"), entry("Bob", "1")], remove="Nobody")
SEEDS["removed_player_not_back_from_the_list_set_aside"] = seed(
    [folder("1", "Ann", "cut"), folder("2", "Bob")], [entry("Ann", "1", "both"), entry("Bob", "2")], remove="Ann",
    loss="lost")
SEEDS["removed_then_list_damaged_and_set_aside_lost"] = seed(
    [folder("1", "Ann"), folder("2", "Bob", "cut")], [entry("Ann", "1", "both"), entry("Bob", "2", "both")],
    remove="Ann", loss="both_lost")
SEEDS["respelled_before_the_list_written_cut_profile"] = seed([folder("01", "Ann", "cut")], [entry("Ann", "01")])
SEEDS["set_aside_folder_an_entry_names"] = seed([folder("1.removed", "Ann")], [entry("Ann", "1.removed")])
SEEDS["set_aside_folder_an_entry_names_cut_profile_follows_put_back"] = seed(
    [folder("1.removed", "Ann", "cut")], [entry("Ann", "1")])
SEEDS["set_aside_folder_an_entry_names_unreadable"] = seed(
    [folder("1.removed", "Ann", "damaged")], [entry("Ann", "1.removed")])
SEEDS["set_aside_folder_of_a_player_named_twice"] = seed(
    [folder("1", "Ann"), folder("2.removed", "Ann")], [entry("Ann", "1"), entry("Ann", "2.removed")])
SEEDS["set_aside_list_names_unreadable_folder"] = seed(
    [folder("1", "Ann", "cut")], [entry("Ann", "1", "bad")], ids_missing=True)
SEEDS["shared_folder_cut_profile"] = seed([folder("1", "Ann", "cut")], [entry("Ann", "1"), entry("Bob", "1")])
SEEDS["shared_folder_no_profile"] = seed([folder("1", "Ann", "none")], [entry("Ann", "1"), entry("Bob", "1")])
SEEDS["shared_folder_profile_copy_below"] = seed(
    [folder("0", "Ann"), folder("1", "Ann")], [entry("Bob", "1"), entry("Ann", "1")])
SEEDS["shared_folder_profile_names_no_one_listed"] = seed(
    [folder("1", "Dan")], [entry("Ann", "1"), entry("Bob", "1")])
SEEDS["shared_folder_profile_names_second"] = seed([folder("1", "Bob")], [entry("Ann", "1"), entry("Bob", "1")])
SEEDS["two"] = seed([folder("0", "Ann"), folder("1", "Bob")], [entry("Ann", "0"), entry("Bob", "1")])
SEEDS["unlisted_profile_left_by_removal"] = seed(
    [folder("0", "Ann"), folder("1", "Bob")], [entry("Ann", "0")], remove="Ann")

# ---- What the fuzzer found against the rule ----

# A start over a damaged list keeps a set-aside folder; the start after it deletes it.
SEEDS["damaged_list_beside_a_set_aside_folder"] = seed(
    [folder("0", "Ann"), folder("1.removed", "Bob", "none")], [entry("Ann", "0"), entry("Ann", "0")],
    ids_damaged=True)
# A removal leaves a folder whose profile names the player, spelled with a leading zero.
SEEDS["removal_leaves_a_zero_spelled_folder_naming_the_player"] = seed(
    [folder("004", "Ann"), folder("0", "Ann")], [entry("Ann", "0")], remove="Ann")
# An entry naming a number in another spelling is given a folder whose profile names another.
SEEDS["number_spelled_otherwise_reaches_another_players_profile"] = seed(
    [folder("1", "Eve")], [entry("Zoe", "1.removed", form="elsewhere"), entry("Bob", "2")])
# The top number spelled with leading zeros: its player is given a new folder.
SEEDS["zeros_of_the_top_number"] = seed([folder("002147483647", "Ann", "cut")], [entry("Ann", "002147483647")])
# A set-aside folder a link leads to is put back, and the link then leads nowhere.
SEEDS["link_to_a_set_aside_folder"] = seed(
    [folder("2.removed", "Ann", "none"), link("0", "2.removed", absolute=True)], [entry("Ann", "0")])
# A second start respells a folder that two entries reach by its number.
SEEDS["second_start_respells_a_folder_two_entries_reach_by_number"] = seed(
    [folder("00", "Bob")], [entry("Ann", "0"), entry("Bob", "0")])
# A second start writes the list again beside a link to a number not made, named with a zero.
SEEDS["second_start_rewrites_the_list_beside_a_zeros_link_to_nothing"] = seed(
    [link("03", "3"), folder("0", "Bob")], [entry("Eve", "0"), entry("Bob", "03")])
# An entry naming a number with leading zeros takes a folder another entry names by its own name.
SEEDS["number_spelled_otherwise_takes_a_folder_named_by_its_own_name"] = seed(
    [folder("7", "Kit", "none"), folder("0", "Bob")], [entry("Ann", "007"), entry("Bob", "7")])
# A second start respells a folder the first left to a player listed without one.
SEEDS["second_start_respells_the_zeros_folder_of_a_player_without_one"] = seed(
    [folder("07", "Bob")], [entry("Bob", ""), entry("Ann", "0")])
# A removal leaves the top number spelled with leading zeros, whose profile names the player.
SEEDS["removal_leaves_the_top_number_spelled_with_zeros"] = seed(
    [folder("02147483647", "Ann"), folder("0", "Ann")], [entry("Ann", "0")], remove="Ann")
# A second start finishes the removal of a set-aside link the first kept.
SEEDS["second_start_finishes_a_set_aside_link"] = seed(
    [link("4.removed", "0"), folder("0", "Bob")], [entry("Zoe", "0", form="elsewhere")])
# A second start finishes the removal of a set-aside folder an entry names, beside a folder of its number.
SEEDS["second_start_finishes_a_set_aside_folder_an_entry_names"] = seed(
    [folder("1", "Bob"), folder("1.removed", "Eve", "cut"), folder("4", "Bob", game=False)],
    [entry("Ann", "0"), entry("Ann", "1.removed"), entry("Ann", "0")])
# A removal cut after setting aside a player's folder, a link to it and a stray of its number
# beside them: the next start neither puts it back nor ends it.
SEEDS["removal_cut_of_a_folder_a_link_leads_to_beside_a_zeros_stray"] = seed(
    [folder("00", "Lee", "none", game=False), link("2", "0"), folder("0", "Ann")], [entry("Ann", "0")],
    remove="Ann")
# The same with the player listed from its profiles, its folder reached through a link.
SEEDS["removal_cut_of_a_player_listed_from_its_profiles_through_a_link"] = seed(
    [folder("7", "Dan"), link("2", "004"), folder("00", "Lee", "none", game=False), link("0", "7"),
     folder("2", "Dan"), folder("007", "Dan", "none")], [entry("Ann", "0")], remove=7)
# A removal cut after its first step: the next start gives the player its other folder, whose
# profile names it, in place of the one it was listed at.
SEEDS["removal_cut_of_a_player_with_a_second_folder_naming_it"] = seed(
    [folder("0", "Dan", "damaged"), folder("2", "Ann", game=False)], [entry("Ann", "0"), entry("Ann", "0")],
    remove="Ann")
# A start cut after its first step ends otherwise than the whole one: the player named at a set-aside
# link out by its own name is given its other folder.
SEEDS["start_cut_beside_a_set_aside_link_out_an_entry_names"] = seed(
    [folder("1", "Dan"), link_out("2147483647.removed", 1, "", "damaged", relative=True)],
    [entry("Dan", "2147483647.removed", form="outside"), entry("Bob", "0", "both")], remove="Dan")
# After a removal and the list lost, the player is listed again at a link leading to another's folder.
SEEDS["removal_then_list_lost_lists_the_player_at_anothers_folder"] = seed(
    [link("0", "0.removed"), link_out("0.removed", 7, "Ann", "cut", game=False), folder("2", "Ann", "damaged"),
     folder("007", "Bob"), file("004"), link("04", "00")],
    [entry("Dan", "0.removed"), entry("Ann", "0")], remove="Ann", loss="lost")
# A removal cut of a player whose profile a link out also holds, a link to the link out beside it:
# the start after it keeps a set-aside link that the start after that deletes.
SEEDS["removal_cut_of_a_player_beside_a_link_out_naming_it"] = seed(
    [link("7", "4"), link_out("4", 0, "Ann", game=False), folder("0", "Ann", game=False)],
    [entry("Ann", "0"), entry("Ann", "0")], remove="Ann")
# A second start ends the removal of a set-aside link to a set-aside name that is not there.
SEEDS["second_start_finishes_a_set_aside_link_to_nothing"] = seed(
    [link("0.removed", "3.removed"), link("2.removed", "03"), file("0")],
    [entry("Bob", "003", form="bare"), entry("Ann", "0", form="elsewhere"), entry("Ann", "0")])
# A folder whose profile does not read, named by its own name only in the list set aside, is given
# to an entry that reaches it through a link.
SEEDS["unreadable_folder_the_list_set_aside_names_reached_by_a_link"] = seed(
    [folder("0", "Eve", "none"), link("1", "0")], [entry("Lee", "1", "both"), entry("Bob", "0", "bad")])
# A player's first entry names a set-aside folder by its own name, its profile cut; the start gives
# the player its other folder, whose profile names it, and leaves the first unreached.
SEEDS["set_aside_folder_an_entry_names_beside_the_players_readable_folder"] = seed(
    [folder("1.removed", "Eve", "cut"), folder("4", "Bob", game=False), folder("0", "Ann", game=False)],
    [entry("Ann", "1.removed"), entry("Ann", "0")])
# A folder whose profile does not read, named by one entry by its own name, is given to an entry
# listed before it that names a set-aside spelling of its number.
SEEDS["unreadable_folder_given_to_a_set_aside_spelling_listed_first"] = seed(
    [folder("0", "Zoe", "none", game=False)], [entry("Eve", "0.removed"), entry("Ann", "0")])
# A removal cut after the list is written: a set-aside folder a link leads to is left, with the
# player's files, by the start after it.
SEEDS["removal_cut_after_the_list_leaves_a_set_aside_folder_a_link_leads_to"] = seed(
    [folder("2", "Ann"), file("2.removed"), folder("00", "", "cut"), file("2147483647.removed"),
     folder("7", "Eve", "cut"), link("1", "2.removed"), folder("007", "Ann", game=False)],
    [entry("Ann", "0"), entry("Ann", "0")], remove=6)


def describe(data):
    """A seed's bytes said as the calls that make it."""
    data = bytes(data)
    at = [0]

    def take():
        at[0] += 1
        return data[at[0] - 1] if at[0] - 1 < len(data) else 0

    def what(byte):
        profile = [k for k, v in PROFILES.items() if v == (byte >> 3) & 3][0]
        return f'"{PLAYERS[byte & 7]}", "{profile}", game={bool(byte & 0x20)}'

    layout, removal = take(), take()
    loss = [k for k, v in LOSSES.items() if v == removal >> 6][0]
    lines = [f"ids_missing={bool(layout & 0x40)}, ids_damaged={bool(layout & 0x80)}, "
             f"remove={None if removal & 8 else removal & 7}, next_number={NEXT_NUMBERS[(removal >> 4) & 3]}, "
             f'loss="{loss}"']
    for _ in range(layout & 7):
        byte = take()
        kind = (byte >> 5) & 3
        if kind == KINDS["folder"]:
            lines.append(f'folder("{child_name(byte)}", {what(take())})')
        elif kind == KINDS["link"]:
            lines.append(f'link("{child_name(byte)}", "{child_name(take())}", absolute={bool(byte & 0x80)})')
        elif kind == KINDS["file"]:
            lines.append(f'file("{child_name(byte)}")')
        else:
            target = take()
            lines.append(f'link_out("{child_name(byte)}", {NUMBERS[target & 7]}, {what(take())}, '
                         f'made={not target & 8}, relative={bool(target & 0x10)})')
    for _ in range((layout >> 3) & 7):
        byte, child = take(), take()
        lists = [k for k, v in LISTS.items() if v == (byte >> 3) & 3] or ["ids"]
        form = [k for k, v in FORMS.items() if v == (byte >> 5) & 3][0]
        folder_name = ("letters" if child & 1 else "") if byte & 0x80 else child_name(child)
        lines.append(f'entry("{PLAYERS[byte & 7]}", "{folder_name}", "{lists[0]}", "{form}")')
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default = pathlib.Path(__file__).resolve().parent / "corpus" / "users"
    parser.add_argument("--dir", type=pathlib.Path, default=default)
    parser.add_argument("--describe", type=pathlib.Path, help="say what a seed file makes, and write none")
    args = parser.parse_args()
    if args.describe:
        print(describe(args.describe.read_bytes()))
        return
    folder_path = args.dir
    folder_path.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder_path / name).write_bytes(data)


if __name__ == "__main__":
    main()
