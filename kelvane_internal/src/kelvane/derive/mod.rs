//! The projection generator behind the hidden derive: validates the item and emits every generated item.

mod context;
mod drop;
mod enums;
mod fields;
mod markers;
mod methods;
mod output;
mod packed;
mod refused;
mod structs;
mod unpin;

use self::context::Context;
use self::enums::parse_enum;
use self::markers::beside_error;
use self::refused::{ensure_no_unsafe_fields, ensure_not_pin_v2};
use self::structs::parse_struct;
use super::args::{parse_args, ArgsSource};
use crate::syntax::{compile_errors, Data, Error, Item, Result, TokenStream};

/// The projection items for the derive input `input`, or its errors and what stands beside them.
pub(super) fn parse_derive(input: TokenStream) -> TokenStream {
    let tokens = input.into_trees();
    let Some(item) = Item::read(&tokens) else {
        return Error::new_spanned(
            &tokens[..],
            "#[kelvane] attribute may only be used on structs or enums",
        )
        .into_compile_error();
    };
    generate(&item, ArgsSource::Attribute)
}

/// The projection items of `item` for the arguments in `source`, or its errors and what stands
/// beside them.
///
/// After an argument or field attribute that generation left out or replaced, the items that
/// the rest asks for stand beside its error, so that their uses report nothing more. Such an
/// error comes first, and hides an error of the item itself, as it always has.
pub(super) fn generate(item: &Item, source: ArgsSource<'_>) -> TokenStream {
    let mut rejected = Vec::new();
    let generated = projections(item, source, &mut rejected);
    let hidden = !rejected.is_empty();
    let mut tokens = compile_errors(rejected);
    match generated {
        Ok(generated) => tokens.append_owned(generated),
        Err(error) => tokens.append_owned(beside_error(item, source, (!hidden).then_some(error))),
    }
    tokens
}

/// The projection items of `item`, after the errors of arguments that exclude each other; the
/// errors of the arguments and field attributes that generation left out or replaced go to
/// `rejected`, also when generation fails.
fn projections(
    item: &Item,
    source: ArgsSource<'_>,
    rejected: &mut Vec<Error>,
) -> Result<TokenStream> {
    ensure_no_unsafe_fields(item)?;
    ensure_not_pin_v2(&item.attrs)?;
    let mut args = parse_args(&item.attrs, source)?;
    rejected.append(&mut args.rejected);
    let mut cx = Context::new(
        args,
        &item.attrs,
        &item.vis,
        &item.ident,
        &item.generics,
        &item.fields(),
    )?;
    let generated = match &item.data {
        Data::Struct(fields) => parse_struct(&mut cx, fields),
        Data::Enum(brace, variants) => parse_enum(&mut cx, brace, variants),
    };
    rejected.append(&mut cx.rejected);
    let call = generated?;
    let mut tokens = compile_errors(std::mem::take(&mut cx.exclusions));
    tokens.append_owned(call);
    Ok(tokens)
}
