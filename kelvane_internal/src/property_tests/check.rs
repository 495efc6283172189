//! The properties every macro call must have, checked on one generated case.

use std::mem;
use std::panic::{self, AssertUnwindSafe};

use proc_macro2::{Delimiter, Group, TokenStream, TokenTree};
use quote::ToTokens;
use syn::parse::ParseStream;
use syn::punctuated::Punctuated;
use syn::{parse_quote, Attribute, Fields, File, ImplItem, Item, Meta, Safety, Token};

use super::differential::compare;
use super::generate::{Case, Verdict};

/// What a macro call emitted, judged by its items.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(super) enum Outcome {
    /// No `compile_error!` anywhere.
    Clean,
    /// Only `compile_error!` invocations (and, where allowed, the placeholder impl).
    Errors,
}

/// Runs `case` through the macros and checks every property; the message says which one failed.
pub(super) fn check(case: &Case, verdict: Verdict) -> Result<Outcome, String> {
    compare(case)?;
    match case {
        Case::Attribute { args, item } => {
            let args = tokens(args);
            let item = tokens(item);
            let output = no_panic("#[kelvane]", || {
                crate::kelvane::attribute(&args.into(), item.into()).into()
            })?;
            let output = items("#[kelvane]", output)?;
            // The item, then what was generated beside it: errors, a template call, markers.
            if let [Item::Struct(_) | Item::Enum(_), generated @ ..] = &output.file.items[..] {
                if !generated.is_empty() {
                    let generated = generated.iter().map(ToTokens::to_token_stream).collect();
                    let generated = items("#[kelvane]", generated)?;
                    return expect(verdict, outcome("#[kelvane]", &generated, Beside::Markers)?);
                }
            }
            if outcome("#[kelvane]", &output, Beside::ImplBlock)? == Outcome::Errors {
                return expect(verdict, Outcome::Errors);
            }
            let [item] = &output.file.items[..] else {
                return Err(format!(
                    "#[kelvane] emitted {} items instead of the one rewritten item",
                    output.file.items.len()
                ));
            };
            if !matches!(item, Item::Struct(_) | Item::Enum(_)) {
                return Err(format!(
                    "#[kelvane] accepted an item that is neither a struct nor an enum: {}",
                    item.to_token_stream()
                ));
            }
            derive(&derive_input(item), verdict)
        }
        Case::Derive { item } => {
            let item = syn::parse2(tokens(item)).unwrap_or_else(|err| {
                panic!("generator invariant: an item that does not parse: {err}")
            });
            derive(&derive_input(&item), verdict)
        }
        Case::PinnedDrop { args, item } => {
            let args = tokens(args);
            let item = tokens(item);
            let output = no_panic("#[pinned_drop]", || {
                crate::pinned_drop::attribute(&args.into(), item.into()).into()
            })?;
            let output = items("#[pinned_drop]", output)?;
            expect(
                verdict,
                outcome("#[pinned_drop]", &output, Beside::Placeholder)?,
            )
        }
    }
}

/// Runs the derive on `input` and checks its output against `verdict`.
fn derive(input: &TokenStream, verdict: Verdict) -> Result<Outcome, String> {
    let output = no_panic("the derive", || {
        crate::kelvane::derive(input.clone().into()).into()
    })?;
    let output = items("the derive", output)?;
    expect(verdict, outcome("the derive", &output, Beside::Markers)?)
}

/// What the compiler hands the derive: the item with its `#[cfg]` and `#[cfg_attr]` evaluated
/// (for the predicates `all()` and `any()`) and without the `#[derive(...)]` it consumed.
pub(super) fn derive_input(item: &Item) -> TokenStream {
    let mut item = item.clone();
    match &mut item {
        Item::Struct(item) => {
            cfg_attrs(&mut item.attrs);
            cfg_fields(&mut item.fields);
            item.attrs.retain(|attr| !attr.path().is_ident("derive"));
        }
        Item::Enum(item) => {
            cfg_attrs(&mut item.attrs);
            for variant in &mut item.variants {
                cfg_attrs(&mut variant.attrs);
                cfg_fields(&mut variant.fields);
            }
            item.attrs.retain(|attr| !attr.path().is_ident("derive"));
        }
        _ => {}
    }
    item.into_token_stream()
}

/// Removes the fields that a `#[cfg]` turns off and evaluates the attributes of the others.
fn cfg_fields(fields: &mut Fields) {
    let fields = match fields {
        Fields::Named(fields) => &mut fields.named,
        Fields::Unnamed(fields) => &mut fields.unnamed,
        Fields::Unit => return,
    };
    *fields = mem::take(fields)
        .into_iter()
        .filter_map(|mut field| cfg_attrs(&mut field.attrs).then_some(field))
        .collect();
}

/// Expands each `#[cfg_attr]` and drops each `#[cfg]`; false when a `#[cfg]` is off.
fn cfg_attrs(attrs: &mut Vec<Attribute>) -> bool {
    let mut on = true;
    for attr in mem::take(attrs) {
        if attr.path().is_ident("cfg") {
            on &= attr.parse_args::<Meta>().is_ok_and(|meta| is_on(&meta));
        } else if attr.path().is_ident("cfg_attr") {
            let (predicate, metas) = attr
                .parse_args_with(|input: ParseStream<'_>| {
                    let predicate: Meta = input.parse()?;
                    input.parse::<Token![,]>()?;
                    Ok((
                        predicate,
                        Punctuated::<Meta, Token![,]>::parse_terminated(input)?,
                    ))
                })
                .unwrap_or_else(|err| panic!("generator invariant: a malformed cfg_attr: {err}"));
            if is_on(&predicate) {
                attrs.extend(metas.into_iter().map(|meta| parse_quote!(#[#meta])));
            }
        } else {
            attrs.push(attr);
        }
    }
    on
}

/// The generator writes `all()` for a configuration that holds and `any()` for one that does not.
fn is_on(predicate: &Meta) -> bool {
    predicate.path().is_ident("all")
}

/// The tokens of generated source text; the generator only writes balanced text.
pub(super) fn tokens(text: &str) -> TokenStream {
    let tokens = text
        .parse()
        .unwrap_or_else(|err| panic!("generator invariant: unbalanced source {text:?}: {err}"));
    invisible_groups(tokens)
}

/// `tokens` with each run between `__open_none` and `__close_none` put in a group without
/// delimiters.
fn invisible_groups(tokens: TokenStream) -> TokenStream {
    let mut open: Vec<Vec<TokenTree>> = vec![Vec::new()];
    for token in tokens {
        let token = match token {
            TokenTree::Ident(ident) if ident == "__open_none" => {
                open.push(Vec::new());
                continue;
            }
            TokenTree::Ident(ident) if ident == "__close_none" => {
                let inner = open.pop().filter(|_| !open.is_empty());
                let inner =
                    inner.expect("generator invariant: `__close_none` without `__open_none`");
                Group::new(Delimiter::None, inner.into_iter().collect()).into()
            }
            TokenTree::Group(group) => {
                let mut new = Group::new(group.delimiter(), invisible_groups(group.stream()));
                new.set_span(group.span());
                new.into()
            }
            other => other,
        };
        open.last_mut()
            .expect("generator invariant: balanced invisible groups")
            .push(token);
    }
    let [tokens] = &mut open[..] else {
        panic!("generator invariant: `__open_none` without `__close_none`");
    };
    tokens.drain(..).collect()
}

/// The result of `call`, or a message carrying the panic payload.
fn no_panic(what: &str, call: impl FnOnce() -> TokenStream) -> Result<TokenStream, String> {
    panic::catch_unwind(AssertUnwindSafe(call)).map_err(|payload| {
        let message = payload
            .downcast_ref::<&str>()
            .map(|message| (*message).to_owned())
            .or_else(|| payload.downcast_ref::<String>().cloned())
            .unwrap_or_default();
        format!("{what} panicked: {message}")
    })
}

/// An output read as a sequence of items, with the tokens it was read from.
struct Output {
    tokens: TokenStream,
    file: File,
}

/// `tokens` read as a sequence of items.
fn items(what: &str, tokens: TokenStream) -> Result<Output, String> {
    match syn::parse2(tokens.clone()) {
        Ok(file) => Ok(Output { tokens, file }),
        Err(err) => Err(format!(
            "the output of {what} is not a sequence of items ({err}): {tokens}"
        )),
    }
}

/// What a macro may emit after its errors.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Beside {
    /// The impl block that `#[kelvane]` rejects, as it stands or rewritten as a routine.
    ImplBlock,
    /// The empty `PinnedDrop` impl that follows a `#[pinned_drop]` error.
    Placeholder,
    /// The derive's marker impls; after an error of an argument or field attribute that
    /// generation leaves out or replaces, the items that the rest asks for.
    Markers,
}

/// Classifies the output; an output that mixes errors with other items fails.
fn outcome(what: &str, output: &Output, beside: Beside) -> Result<Outcome, String> {
    let Output { tokens, file } = output;
    let errors = file
        .items
        .iter()
        .filter(|item| is_compile_error(item))
        .count();
    let rest = &file.items[errors..];
    let nested = rest
        .iter()
        .any(|item| mentions_compile_error(item.to_token_stream()));
    if errors == 0 {
        return if nested {
            Err(format!("{what} emitted a nested compile error: {tokens}"))
        } else {
            Ok(Outcome::Clean)
        };
    }
    let only_errors = file.items[..errors].iter().all(is_compile_error)
        && match (beside, rest) {
            (_, []) => true,
            (Beside::Placeholder, [placeholder]) => is_placeholder(placeholder),
            (Beside::ImplBlock, [Item::Impl(_)]) => !nested,
            (Beside::Markers, _) => !nested,
            _ => false,
        };
    if only_errors {
        Ok(Outcome::Errors)
    } else {
        Err(format!("{what} emitted items besides its errors: {tokens}"))
    }
}

/// The outcome, if it agrees with the verdict the generator reached.
fn expect(verdict: Verdict, outcome: Outcome) -> Result<Outcome, String> {
    match (verdict, outcome) {
        (Verdict::Accept, Outcome::Errors) => Err("a valid input was rejected".to_owned()),
        (Verdict::Reject, Outcome::Clean) => Err("an invalid input was accepted".to_owned()),
        _ => Ok(outcome),
    }
}

/// `::core::compile_error! { "..." }` with a single string literal.
fn is_compile_error(item: &Item) -> bool {
    let Item::Macro(item) = item else {
        return false;
    };
    let path = item.mac.path.to_token_stream().to_string();
    let literal = syn::parse2::<syn::LitStr>(item.mac.tokens.clone());
    item.ident.is_none() && path == ":: core :: compile_error" && literal.is_ok()
}

/// The empty `PinnedDrop` impl that follows a `#[pinned_drop]` error, with at most a routine
/// that does nothing.
fn is_placeholder(item: &Item) -> bool {
    let Item::Impl(item) = item else {
        return false;
    };
    let (None, Some((path, _))) = (item.modifiers.polarity, &item.trait_) else {
        return false;
    };
    let empty_routine = match &item.items[..] {
        [] => true,
        [ImplItem::Fn(method)] => {
            method.sig.ident == "drop"
                && matches!(method.sig.safety, Safety::Default)
                && method.block.stmts.is_empty()
        }
        _ => false,
    };
    path.to_token_stream()
        .to_string()
        .ends_with(":: __private :: PinnedDrop")
        && item.unsafety.is_some()
        && empty_routine
}

/// Whether the identifier `compile_error` occurs anywhere in `tokens`.
fn mentions_compile_error(tokens: TokenStream) -> bool {
    tokens.into_iter().any(|token| match token {
        TokenTree::Ident(ident) => ident == "compile_error",
        TokenTree::Group(group) => mentions_compile_error(group.stream()),
        TokenTree::Punct(_) | TokenTree::Literal(_) => false,
    })
}
