//! The rendered documentation of projected types: their `Unpin` impls read as if written by hand,
//! bounded by the pinned field types, and no generated item or bound shows a `__` name.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::{env, fs};

/// The crate whose documentation is checked, one of the compatibility crates.
const SAMPLE: &str = "kelvane_compat_edition2021";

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

/// The text of every impl header on the page `page` of the sample's `shapes` module, with the
/// HTML taken out and the white space joined.
fn impl_headers(doc: &Path, page: &str) -> Vec<String> {
    let path = doc.join("shapes").join(format!("{page}.html"));
    let html = fs::read_to_string(&path).unwrap_or_else(|err| panic!("{}: {err}", path.display()));
    html.split(r#"<h3 class="code-header">"#)
        .skip(1)
        .map(|rest| {
            let header = &rest[..rest.find("</h3>").expect("an unclosed impl header")];
            let text = strip_tags(header)
                .replace("&lt;", "<")
                .replace("&gt;", ">")
                .replace("&#39;", "'")
                .replace("&amp;", "&")
                .replace("where", " where ");
            text.split_whitespace().collect::<Vec<_>>().join(" ")
        })
        .collect()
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
    let doc = document_sample();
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
            "impl<'pin, T> Unpin for Custom<T> where Wrapper<'pin, Self>: UnsafeUnpin,",
        ),
    ];
    for (page, expected) in cases {
        let headers = impl_headers(&doc, page);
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
