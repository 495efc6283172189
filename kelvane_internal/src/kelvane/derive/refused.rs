//! The items whose projection would be unsound in ways the compiler does not catch: types
//! with `unsafe` fields and `#[pin_v2]` types.
//!
//! A projection hands out `&mut` to every unpinned field in safe code, which would skip the
//! `unsafe` that an `unsafe` field asks of each access; and the language's own projection of a
//! `#[pin_v2]` type pins every field, which `project()` would contradict for the unpinned ones.
//! Both are refused here, whatever a later compiler accepts.

use crate::syntax::{Attribute, AttributeSlice, Data, Error, Item, Result};

/// Fails on an `unsafe` field of `item`, at its `unsafe`.
pub(super) fn ensure_no_unsafe_fields(item: &Item) -> Result<()> {
    let kind = match item.data {
        Data::Struct(_) => "structs",
        Data::Enum(..) => "enums",
    };
    for field in item.fields() {
        if let Some(marker) = &field.unsafety {
            return Err(Error::new(
                marker.span(),
                format!("#[kelvane] attribute may not be used on {kind} with `unsafe` fields"),
            ));
        }
    }
    Ok(())
}

/// Fails on `#[pin_v2]` among the item's attributes, in which a `cfg_attr` has been expanded.
pub(super) fn ensure_not_pin_v2(attrs: &[Attribute]) -> Result<()> {
    match attrs.find("pin_v2") {
        Some(attr) => Err(Error::new_spanned(
            &attr.meta.path,
            "#[kelvane] attribute may not be used on #[pin_v2] types",
        )),
        None => Ok(()),
    }
}

#[cfg(test)]
mod tests {
    use super::ensure_no_unsafe_fields;
    use crate::syntax::{Item, TokenStream, TokenTree};

    #[test]
    fn unsafe_fields_and_unsafe_types() {
        let in_struct = "#[kelvane] attribute may not be used on structs with `unsafe` fields";
        let in_enum = "#[kelvane] attribute may not be used on enums with `unsafe` fields";
        let cases = [
            ("struct S { unsafe x: u8 }", Err(in_struct)),
            (
                "pub struct S<T> where T: Copy { a: T, #[doc = \"b\"] pub unsafe b: u8 }",
                Err(in_struct),
            ),
            (
                "struct S { unsafe r#fn: u8, unsafe auto: u8 }",
                Err(in_struct),
            ),
            // Tuple fields cannot be `unsafe` today; if they can one day, they are refused too.
            ("struct S(pub unsafe u8);", Err(in_struct)),
            ("struct S<T>(unsafe T) where T: Fn(u8);", Err(in_struct)),
            ("enum E { A, B { a: u8, unsafe b: u8 } }", Err(in_enum)),
            (
                "enum E<T> where T: Copy { #[doc = \"A\"] #[cfg(all())] A(unsafe T), }",
                Err(in_enum),
            ),
            // `unsafe` that starts a type, or stands outside the field lists.
            (
                "struct S { a: unsafe fn(), b: unsafe extern \"C\" fn(), c: unsafe<'a> &'a u8, \
                 d: Vec<u8, unsafe fn()>, e: [u8; unsafe { 1 }], r#unsafe: u8 }",
                Ok(()),
            ),
            ("struct S(unsafe fn(), HashMap<u8, unsafe fn()>);", Ok(())),
            (
                "struct S<T: Fn(u8), const N: usize = { unsafe impl X for Y {} 1 }>(T) \
                 where T: Fn(unsafe fn());",
                Ok(()),
            ),
            ("struct S<T> where T: Fn(u8);", Ok(())),
            (
                "enum E { A(unsafe fn()), B { b: unsafe fn() }, C, D = f(unsafe { g() }) }",
                Ok(()),
            ),
        ];
        for (source, expected) in cases {
            let tokens: Vec<TokenTree> = source
                .parse::<TokenStream>()
                .expect("test tokens lex")
                .into_iter()
                .collect();
            let item = Item::read(&tokens).unwrap_or_else(|| panic!("`{source}` is not read"));
            let actual = ensure_no_unsafe_fields(&item).map_err(|err| err.to_string());
            assert_eq!(actual, expected.map_err(str::to_owned), "for `{source}`");
        }
    }
}
