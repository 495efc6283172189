//! The rendered documentation of projected types: their `Unpin` impls read as if written by hand,
//! bounded by the pinned field types, each generated impl says what it does, and no generated
//! item or bound shows a `__` name.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::OnceLock;
use std::{env, fs};

/// The crate whose documentation is checked, one of the compatibility crates.
const SAMPLE: &str = "kelvane_compat_edition2021";

/// The doc folder of the sample crate, documented once for all tests.
fn sample_doc() -> &'static Path {
    static DOC: OnceLock<PathBuf> = OnceLock::new();
    DOC.get_or_init(document_sample)
}

/// Documents the sample crate into a target directory of its own and returns its doc folder.
fn document_sample() -> PathBuf {
    let target = env::var_os("CARGO_TARGET_DIR").map_or_else(
        || Path::new(env!("CARGO_MANIFEST_DIR")).join("target"),
        PathBuf::from,
    );
    let target = target.join("rustdoc");
    let status = Command::new(env!("CARGO"))
        .args([
            "doc",
            "--quiet",
            "--no-deps",
            "--package",
            SAMPLE,
            "--target-dir",
        ])
        .arg(&target)
        .current_dir(env!("CARGO_MANIFEST_DIR"))
        .status()
        .expect("cargo doc could not be started");
    assert!(status.success(), "cargo doc of {SAMPLE} failed");
    target.join("doc").join(SAMPLE)
}

/// The HTML of the page `page` of the sample's `shapes` module.
fn page_html(doc: &Path, page: &str) -> String {
    let path = doc.join("shapes").join(format!("{page}.html"));
    fs::read_to_string(&path).unwrap_or_else(|err| panic!("{}: {err}", path.display()))
}

/// Every impl on the page `page` of the sample's `shapes` module: the text of its header, and
/// the text of its own doc comment or an empty string.
fn impls(doc: &Path, page: &str) -> Vec<(String, String)> {
    let html = page_html(doc, page);
    html.split(r#"<h3 class="code-header">"#)
        .skip(1)
        .map(|rest| {
            let (header, rest) = rest.split_once("</h3>").expect("an unclosed impl header");
            let header = text(header).replace("where", " where ");
            let docs = rest
                .split_once("</section>")
                .map_or(rest, |(own, _)| own)
                .strip_prefix(r#"<div class="docblock">"#)
                .map_or_else(String::new, text);
            (normalize_space(&header), docs)
        })
        .collect()
}

/// The text of the HTML fragment `html`, its white space joined.
fn text(html: &str) -> String {
    let text = strip_tags(html)
        .replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&#39;", "'")
        .replace("&amp;", "&");
    normalize_space(&text)
}

/// `text` with each run of white space made one space.
fn normalize_space(text: &str) -> String {
    text.split_whitespace().collect::<Vec<_>>().join(" ")
}

/// `html` without its tags.
fn strip_tags(html: &str) -> String {
    let mut text = String::new();
    let mut in_tag = false;
    for c in html.chars() {
        match c {
            '<' => in_tag = true,
            '>' => in_tag = false,
            c if !in_tag => text.push(c),
            _ => {}
        }
    }
    text
}

#[test]
fn unpin_impls_read_as_written_by_hand() {
    let doc = sample_doc();
    let cases = [
        (
            "struct.Plain",
            "impl<'pin> Unpin for Plain where PinnedField<'pin, PhantomPinned, 0>: Unpin,",
        ),
        (
            "struct.Named",
            "impl<'pin, 'a, 'b: 'a, T, U, const N: usize> Unpin for Named<'a, 'b, T, U, N> \
             where T: Copy + Into<u32>, PinnedField<'pin, [T; N], 0>: Unpin,",
        ),
        (
            "struct.Tail",
            "impl<'pin_, 'a, F, T: ?Sized> Unpin for Tail<'a, F, T> \
             where F: for<'x> Fn(&'x str) -> usize, PinnedField<'pin_, T, 0>: Unpin,",
        ),
        (
            "struct.Borrows",
            "impl<'pin, 'a, 'b, T: ?Sized> Unpin for Borrows<'a, 'b, T> \
             where PinnedField<'pin, &'a T, 0>: Unpin, PinnedField<'pin, &'b T, 1>: Unpin,",
        ),
        (
            "struct.Droppy",
            "impl<'pin, 'a, T> Unpin for Droppy<'a, T> where PinnedField<'pin, T, 0>: Unpin,",
        ),
        (
            "struct.Custom",
            "impl<'pin, T> Unpin for Custom<T> where UnsafeUnpinImpl<'pin, Self>: Applies,",
        ),
        (
            "struct.Never",
            "impl<'pin, T> Unpin for Never<T> where NeverUnpin<'pin>: Unpin,",
        ),
    ];
    for (page, expected) in cases {
        let headers: Vec<String> = impls(doc, page)
            .into_iter()
            .map(|(header, _)| header)
            .collect();
        assert!(
            headers.iter().any(|header| header == expected),
            "{page} has no impl header `{expected}` among {headers:#?}"
        );
        let internal: Vec<_> = headers
            .iter()
            .filter(|header| header.contains("__"))
            .collect();
        assert!(internal.is_empty(), "{page} shows internals: {internal:#?}");
    }
}

/// The generated impl of each mode that the page shows, by the start of its header, and what its
/// doc comment says.
#[test]
fn generated_impls_say_what_they_do() {
    let doc = sample_doc();
    let cases = [
        (
            "struct.Plain",
            "impl<'pin> Unpin for Plain",
            "`Unpin` exactly when the type of every `#[pin]` field is `Unpin`, whatever the \
             other fields are: each bound `PinnedField<'_, T, _>: Unpin` holds where its field \
             type `T` is `Unpin`. Generated by `#[kelvane]`.",
        ),
        (
            "struct.Custom",
            "impl<'pin, T> Unpin for Custom<T>",
            "`Unpin` exactly where the `unsafe impl UnsafeUnpin` for this type applies: the \
             bound `UnsafeUnpinImpl<'_, Self>: Applies` holds where `Self: UnsafeUnpin` does. \
             Generated by `#[kelvane(UnsafeUnpin)]`.",
        ),
        (
            "struct.Never",
            "impl<'pin, T> Unpin for Never<T>",
            "Never applies: `NeverUnpin<'_>` is never `Unpin`, so this type is not `Unpin`, \
             whatever its fields are. Generated by `#[kelvane(!Unpin)]`.",
        ),
        (
            "struct.Droppy",
            "impl<'a, T> Drop for Droppy<'a, T>",
            "Runs the `#[pinned_drop]` routine of this type, `PinnedDrop::drop`, with the value \
             pinned; the fields are dropped after it. Generated by `#[kelvane(PinnedDrop)]`.",
        ),
        (
            "enum.Guarded",
            "impl<'a, T> Drop for Guarded<'a, T>",
            "Runs the `#[pinned_drop]` routine of this type",
        ),
    ];
    for (page, header_start, expected) in cases {
        let impls = impls(doc, page);
        let docs: Vec<&str> = impls
            .iter()
            .filter(|(header, _)| header.starts_with(header_start))
            .map(|(_, docs)| docs.as_str())
            .collect();
        // Rustdoc renders the backticks as code; the text inside is what they held.
        let expected = expected.replace('`', "");
        assert!(
            docs.len() == 1 && docs[0].starts_with(&expected),
            "{page}: the impl `{header_start}` does not say `{expected}`: {docs:#?}"
        );
    }
    // The `Drop` impl's method has a doc of its own instead of the trait's.
    let droppy = page_html(doc, "struct.Droppy");
    assert!(
        droppy.contains("Calls <code>PinnedDrop::drop</code> with the value pinned."),
        "the generated `drop` is undocumented"
    );
    assert!(
        !droppy.contains("Executes the destructor for this type"),
        "the generated `drop` shows the trait's doc"
    );
}
