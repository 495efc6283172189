//! The `#[kelvane]` front end: checks the item, then generates the projections itself where
//! tokens tell all that the compiler would, or else attaches the derive with the arguments.

use super::args::{argument_attributes, crate_path, hidden_list, ArgsSource};
use super::derive::generate;
use super::marker::PinMarker;
use crate::syntax::{
    flatten_none, is_name, is_name_among, is_punct, Attribute, AttributeSlice, Cursor, Delimiter,
    Error, ImplBlock, Item, Result, Span, TokenStream, TokenTree, Visibility,
};

/// Returns the item and its projections, or the item handed to the derive.
///
/// The item is generated for in this call when nothing in it waits for the compiler (see
/// [`generates_directly`]): then the output is the item without its `#[pin]`s, and after it what
/// the derive would generate for it.
///
/// Otherwise the item gets the hidden derive and the argument attribute appended to its
/// attributes, and the marker path on each `#[pin]` of its fields and variants: the compiler
/// evaluates the `cfg`s and `cfg_attr`s before the derive sees the item. The argument attribute
/// is the attribute macro `__private::pin`, which the compiler expands after the derive: it
/// removes the markers again. Were it expanded first, it would also remove itself, and the
/// derive would fail for want of the arguments.
pub(super) fn parse_attribute(args: &TokenStream, input: TokenStream) -> Result<TokenStream> {
    let tokens = input.into_trees();
    let mut cursor = Cursor::new(&tokens, Span::call_site());
    let attrs = Attribute::read_outer(&mut cursor);
    let body = cursor.rest();

    let mut ahead = cursor;
    Visibility::read(&mut ahead);
    if !ahead.peek_keyword("struct") && !ahead.peek_keyword("enum") {
        let error = Error::new_spanned(
            &body,
            "#[kelvane] attribute may only be used on structs or enums",
        );
        let mut output = error.into_compile_error();
        if attrs.find("kelvane").is_none() {
            output.append_owned(rejected_impl_block(&tokens));
        }
        return Ok(output);
    }
    if let Some(attr) = attrs.find("pin") {
        return Err(Error::new_spanned(
            attr,
            "#[pin] attribute may only be used on fields of structs or variants",
        ));
    }
    if let Some(attr) = attrs.find("kelvane") {
        return Err(Error::new_spanned(attr, "duplicate #[kelvane] attribute"));
    }
    // A `#[kelvane]` by another path before this one has attached the derive already.
    if !argument_attributes(&attrs).is_empty() {
        return Err(Error::new(
            Span::call_site(),
            "duplicate #[kelvane] attribute",
        ));
    }

    let flat_args = flatten_none(args.trees());
    let krate = crate_path(&flat_args)?;
    let marker = PinMarker::new(&krate);
    let attr_tokens = &tokens[..tokens.len() - body.len()];
    if generates_directly(&attrs, &tokens, &flat_args) {
        if let Some(item) = Item::read_after(attrs, cursor) {
            let body = marker.remove_all(body, item.body);
            let mut output = quote!(#attr_tokens #body);
            output.append_owned(generate(
                &item,
                ArgsSource::Given(&flat_args, Span::call_site()),
            ));
            return Ok(output);
        }
    }
    let body = marker.write(body);
    Ok(quote! {
        #attr_tokens
        #[derive(#krate::__private::WriteKelvaneOnTheItem)]
        #[#krate::__private::pin(__private(#args))]
        #body
    })
}

/// The impl block of `tokens`, which `#[kelvane]` rejects, as it stands beside the error:
/// compiled, so that the names it uses, such as an imported `Pin`, stay used. A `PinnedDrop`
/// impl, where `#[kelvane]` stands for `#[pinned_drop]`, is expanded as that attribute would;
/// any other impl block is written as it is. Nothing for any other item.
fn rejected_impl_block(tokens: &[TokenTree]) -> TokenStream {
    let Ok(block) = ImplBlock::read(tokens) else {
        return TokenStream::new();
    };
    let tokens = TokenStream::from(tokens);
    match &block.trait_ {
        Some((path, _)) if matches!(path.last(), Some(TokenTree::Ident(last)) if is_name(last, "PinnedDrop")) => {
            crate::pinned_drop::attribute(&TokenStream::new(), tokens)
        }
        _ => tokens,
    }
}

/// Whether the item of `tokens`, whose outer attributes are `attrs`, is read from its tokens
/// exactly as the derive would read it after the compiler: no attribute in it is a `cfg` or
/// `cfg_attr` or hides its path in a `macro_rules!` fragment, and each outer attribute is one
/// of the compiler's inert ones, which leave the item as it is.
///
/// Any other outer attribute may be a macro that rewrites the item after this one, or one
/// whose errors the derive or the compiler report as they always have.
///
/// Arguments that name `PinnedDrop` hand off too: the compiler suggests no `where` clause
/// in a derive's output, and a `#[pinned_drop]` impl less generic than the type fails a
/// bound in the generated `Drop` impl, whose header is at the attribute here.
fn generates_directly(attrs: &[Attribute], tokens: &[TokenTree], args: &[TokenTree]) -> bool {
    for attr in attrs {
        if !is_inert(attr) {
            return false;
        }
    }
    for arg in args {
        if matches!(arg, TokenTree::Ident(ident) if is_name(ident, "PinnedDrop")) {
            return false;
        }
    }
    !holds_unevaluated(tokens)
}

/// The compiler's attributes that neither remove nor rewrite the item they are on.
const INERT: [&str; 11] = [
    "allow",
    "deny",
    "deprecated",
    "derive",
    "doc",
    "expect",
    "forbid",
    "must_use",
    "non_exhaustive",
    "repr",
    "warn",
];

/// Whether `attr` is one of the [`INERT`] attributes or a `rustfmt::` or `clippy::` tool attribute.
fn is_inert(attr: &Attribute) -> bool {
    let tool = match &attr.meta.path[..] {
        [TokenTree::Ident(tool), TokenTree::Punct(_), ..] => Some(tool),
        _ => None,
    };
    attr.meta.is_among(&INERT)
        || tool.is_some_and(|tool| is_name_among(tool, &["rustfmt", "clippy"]))
}

/// Whether an attribute anywhere in `tokens`, groups included, is a `cfg` or `cfg_attr` or
/// has a path that a group without delimiters starts or interrupts.
fn holds_unevaluated(tokens: &[TokenTree]) -> bool {
    for (index, token) in tokens.iter().enumerate() {
        let TokenTree::Group(group) = token else {
            continue;
        };
        let contents = group.trees();
        let pound_before = match index.checked_sub(1) {
            Some(before) if is_punct(tokens.get(before), '!') => before.checked_sub(1),
            before => before,
        };
        let is_attribute = group.delimiter() == Delimiter::Bracket
            && pound_before.is_some_and(|before| is_punct(tokens.get(before), '#'));
        if (is_attribute && is_unevaluated(contents)) || holds_unevaluated(contents) {
            return true;
        }
    }
    false
}

/// Whether the attribute `contents` are a `cfg` or `cfg_attr`, by the last name of the path,
/// or a path that a group without delimiters starts or interrupts.
fn is_unevaluated(contents: &[TokenTree]) -> bool {
    let mut last = None;
    for token in contents {
        match token {
            TokenTree::Ident(ident) => last = Some(ident),
            TokenTree::Punct(punct) if punct.as_char() == ':' => {}
            TokenTree::Group(group) if group.delimiter() == Delimiter::None => return true,
            _ => break,
        }
    }
    last.is_some_and(|name| is_name(name, "cfg") || is_name(name, "cfg_attr"))
}

/// Returns the item without the markers that the front end wrote on its fields and variants,
/// for the argument attribute whose parentheses hold `args`.
///
/// The markers are those of the crate path that the front end read from the same arguments.
pub(super) fn remove_markers(args: TokenStream, input: TokenStream) -> TokenStream {
    let args = hidden_list(args.trees(), Span::call_site()).ok().flatten();
    let krate = args
        .and_then(|(args, _)| crate_path(&args).ok())
        .unwrap_or_default();
    let tokens = input.into_trees();
    PinMarker::new(&krate).remove(&tokens)
}

#[cfg(test)]
mod tests {
    use super::parse_attribute;
    use crate::syntax::{lex, Delimiter, Group, TokenStream, TokenTree};

    /// The tokens of `source`, with each `$frag` replaced by a group without delimiters around
    /// `fragment`, as a `macro_rules!` fragment arrives.
    fn tokens_with(source: &str, fragment: &str) -> TokenStream {
        replace_fragments(lex(source), &lex(fragment))
    }

    fn replace_fragments(input: TokenStream, fragment: &TokenStream) -> TokenStream {
        let mut output = Vec::new();
        let mut trees = input.into_iter();
        while let Some(tree) = trees.next() {
            match tree {
                TokenTree::Punct(dollar) if dollar.as_char() == '$' => {
                    trees.next();
                    output.push(Group::new(Delimiter::None, fragment.clone()).into());
                }
                TokenTree::Group(group) => {
                    let stream = replace_fragments(group.stream(), fragment);
                    output.push(Group::new(group.delimiter(), stream).into());
                }
                tree => output.push(tree),
            }
        }
        output.into_iter().collect()
    }

    /// Whether the front end hands `item` with `args` to the derive rather than generating for it.
    fn hands_off(args: &str, item: TokenStream) -> bool {
        let source = item.to_string();
        let output = parse_attribute(&lex(args), item)
            .unwrap_or_else(|err| panic!("`{source}` was rejected: {err}"));
        output.to_string().contains("WriteKelvaneOnTheItem")
    }

    #[test]
    fn generated_directly_or_handed_off() {
        let direct = [
            ("struct S;", ""),
            (
                "/// Docs.\n#[derive(Debug)] #[repr(C)] #[allow(a)] #[r#warn(b)] #[deny(c)] \
                 #[forbid(d)] #[expect(e)] #[must_use] #[non_exhaustive] #[deprecated] \
                 #[rustfmt::skip] #[clippy::msrv = \"1.85\"] pub struct S<#[doc = \"T\"] T> \
                 { #[pin] #[doc = \"a\"] #[allow(dead_code)] a: T, #[r#pin] b: [u8; { #[allow(x)] 1 }] }",
                "",
            ),
            ("enum E { #[doc = \"A\"] A(#[pin] u8), #[cfgs] B { #[a::cfg_x] b: u8 } }", ""),
            // A fragment that is only a value leaves the attribute's name in view.
            ("struct S { #[doc = $frag] #[pin] a: u8 }", "\"x\""),
            ("#[derive($frag)] struct S(#[pin] u8);", "Debug"),
        ];
        let handed_off = [
            // What the compiler evaluates, wherever it stands.
            ("#[cfg(all())] struct S;", ""),
            ("#[cfg_attr(all(), derive(Debug))] struct S;", ""),
            ("#[r#cfg(all())] struct S;", ""),
            ("struct S { #[cfg(all())] a: u8 }", ""),
            ("struct S(#[cfg_attr(all(), pin)] u8);", ""),
            ("struct S(#[r#cfg_attr(all(), pin)] u8);", ""),
            ("enum E { #[cfg(all())] A(u8), B }", ""),
            ("enum E { A { #[cfg(any())] #[pin] a: u8 } }", ""),
            ("struct S<#[cfg(all())] T>(T);", ""),
            ("struct S<T>([T; { #[cfg(all())] 1 }]);", ""),
            // Attributes whose name a fragment hides or interrupts.
            ("struct S(#[$frag] u8);", "cfg_attr(all(), pin)"),
            ("struct S(#[$frag] u8);", "pin"),
            ("#[$frag] struct S;", "doc = \"x\""),
            ("enum E { #[$frag] A(u8) }", "doc = \"x\""),
            ("struct S(#[a::$frag] u8);", "cfg"),
            // Outer attributes that are not known to leave the item alone.
            ("#[inline] struct S;", ""),
            ("#[kelvane::kelvane] struct S;", ""),
            ("#[pin_v2] struct S;", ""),
            ("#[serde::rename = \"s\"] struct S;", ""),
            ("#[::rustfmt::skip] struct S;", ""),
            ("#[rustfmt] struct S;", ""),
        ];
        for (cases, expected) in [(&direct[..], false), (&handed_off[..], true)] {
            for (source, fragment) in cases {
                let item = tokens_with(source, fragment);
                assert_eq!(
                    hands_off("", item),
                    expected,
                    "for `{source}` with `{fragment}`"
                );
            }
        }
        // A `Drop` impl is generated in the derive, where the compiler suggests no `where`
        // clause for a `#[pinned_drop]` impl that is less generic than the type.
        for (args, expected) in [
            ("project = P, UnsafeUnpin, project_replace", false),
            ("PinnedDrop", true),
            ("project = P, r#PinnedDrop", true),
            ("PinnedDrop, foo", true),
        ] {
            assert_eq!(hands_off(args, lex("struct S;")), expected, "for `{args}`");
        }
    }

    #[test]
    fn generated_item() {
        // What the derive generates behind the front end, for the same item and arguments.
        let item = "#[derive(Debug)] pub struct S<T> { #[pin] a: T, #[doc = \"b\"] #[r#pin] b: u8, c: u8 }";
        let without_pins =
            "# [derive (Debug)] pub struct S < T > { a : T , # [doc = \"b\"] b : u8 , c : u8 }";
        for args in [
            "",
            "project = P, project_replace",
            "UnsafeUnpin, !Unpin",
            "foo, UnsafeUnpin",
        ] {
            let output = parse_attribute(&lex(args), lex(item))
                .unwrap_or_else(|err| panic!("`{args}` was rejected: {err}"));
            let derive_input = format!("#[::kelvane::__private::pin(__private({args}))] {item}");
            let derived = crate::kelvane::derive(lex(&derive_input));
            let expected = format!("{without_pins} {derived}");
            assert_eq!(output.to_string(), expected, "for `{args}`");
        }
    }

    #[test]
    fn rewritten_item() {
        // `$derive` stands for the attached derive, `$pin` for the argument attribute's path
        // and the markers'.
        let cases = [
            (
                "",
                "#[cfg(all())] struct S;",
                "# [cfg (all ())] $derive # [$pin (__private ())] struct S ;",
            ),
            (
                "not valid at all ,",
                "/// Docs.\n#[derive(Debug)] #[repr(C)] pub(crate) enum E { #[pin] A(#[pin] u8), #[cfg(all())] B }",
                "# [doc = \" Docs.\"] # [derive (Debug)] # [repr (C)] $derive \
                 # [$pin (__private (not valid at all ,))] pub (crate) enum E { # [$pin] A (# [$pin] u8) , # [cfg (all ())] B }",
            ),
            (
                "project = P",
                "#[kelvane::kelvane] struct S<T> where T: Copy { #[pin] f: T }",
                "# [kelvane :: kelvane] $derive # [$pin (__private (project = P))] \
                 struct S < T > where T : Copy { # [$pin] f : T }",
            ),
        ];
        for (args, input, expected) in cases {
            let output = parse_attribute(&lex(args), lex(input))
                .unwrap_or_else(|err| panic!("`{input}` was rejected: {err}"));
            let expected = expected
                .replace(
                    "$derive",
                    "# [derive (:: kelvane :: __private :: WriteKelvaneOnTheItem)]",
                )
                .replace("$pin", ":: kelvane :: __private :: pin");
            assert_eq!(output.to_string(), expected, "for `{input}`");
        }
    }

    #[test]
    fn derive_path() {
        let cases = [
            ("crate = ::a::b, PinnedDrop", Ok(":: a :: b")),
            ("project = P, crate = \"kv\"", Ok("kv")),
            // The derive reports what is wrong with the other arguments, reached through the
            // path given, or as always.
            ("foo", Ok(":: kelvane")),
            ("crate = kv, foo", Ok("kv")),
            ("foo, crate = kv", Ok("kv")),
            // A `crate` whose path does not read leaves none to reach it.
            ("project = P crate = kv", Err("expected `,`")),
            (
                "crate = kv::",
                Err("expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`"),
            ),
        ];
        for (args, expected) in cases {
            let output = parse_attribute(&lex(args), lex("#[cfg(all())] struct S(#[pin] u8);"))
                .map(|output| output.to_string())
                .map_err(|err| err.to_string());
            let expected = expected.map(|path| {
                format!(
                    "# [cfg (all ())] # [derive ({path} :: __private :: WriteKelvaneOnTheItem)] \
                     # [{path} :: __private :: pin (__private ({}))] \
                     struct S (# [{path} :: __private :: pin] u8) ;",
                    lex(args)
                )
            });
            assert_eq!(output, expected.map_err(str::to_owned), "for `{args}`");
        }
    }
}
